#pragma once
// libtiff's warnings and errors, which FreeImage leaves to libtiff's own handlers.

// Hands every libtiff message, formatted, to note instead of libtiff's handlers, which print
// to stderr. Called once, before the first decode.
void ofRouteTiffMessages(void (*note)(const char * message));
