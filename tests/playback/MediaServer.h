#pragma once
// The local media server of the playback and GUI tests (KORVO_TEST_SERVER on KORVO_TEST_MEDIA).

#include <string>

/// media_server.py on 127.0.0.1 serving the media folder; stopped on destruction.
class CMediaServer {
public:
    CMediaServer();
    ~CMediaServer();
    CMediaServer(const CMediaServer&) = delete;
    CMediaServer& operator=(const CMediaServer&) = delete;
    bool Running() const { return m_port > 0; }
    std::string Url(const char* path) const;

private:
    int m_pid = -1;
    int m_port = 0;
    int m_out = -1;
};
