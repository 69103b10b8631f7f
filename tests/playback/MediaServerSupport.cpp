/*
 * Runs the media server script as a child process for as long as the object lives. The constructor
 * sends the child's standard output into a pipe and takes the port from the first line; the
 * destructor ends the child and closes the pipe. When a step fails the port stays 0, so callers
 * have to ask Running() before they use Url().
 */
#include "tests/playback/MediaServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

CMediaServer::CMediaServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string script = KORVO_TEST_SERVER, root = KORVO_TEST_MEDIA;
    char* argv[] = {const_cast<char*>("python3"), script.data(), root.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that exits early ends the read below at once
    // instead of using up the ten seconds.
    close(fds[1]);
    m_out = fds[0];
    if (rc != 0) return;
    m_pid = pid;
    // The first line is the port; give up after ten seconds.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_out, POLLIN, 0};
        // Waiting in steps of 200 milliseconds lets the loop look at the deadline even when the
        // child prints nothing.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[64];
        ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    m_port = std::atoi(line.c_str());
}

CMediaServer::~CMediaServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        // Collects the ended child so that it does not remain as a zombie process.
        waitpid(m_pid, &status, 0);
    }
    if (m_out >= 0) close(m_out);
}

std::string CMediaServer::Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}
