#pragma once
// Sanitizer builds only: the leak check runs at exit, after the window library has unloaded
// the GL driver, whose own blocks would then come from an unknown module and match no
// suppression by library name.

// Every library loaded now stays mapped until exit.
void ofKeepLoadedLibrariesMapped();
