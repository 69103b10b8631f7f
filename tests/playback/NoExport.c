/* A shared library with an export, but not the one filter files have. */
int KorvoNotAFilter(void) { return 42; }
