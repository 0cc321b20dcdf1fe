/*
 * Lists every loaded object by name, then reopens each with RTLD_NODELETE so it is never unmapped.
 * RTLD_NOLOAD loads nothing new, and dlclose drops only the reference this reopening added.
 */
#include "ofLibraryPinning.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

void ofKeepLoadedLibrariesMapped() {
	std::vector<std::string> names;
	dl_iterate_phdr(
		[](dl_phdr_info * info, size_t, void * found) {
			if (info->dlpi_name && info->dlpi_name[0] != '\0') {
				static_cast<std::vector<std::string> *>(found)->emplace_back(info->dlpi_name);
			}
			return 0;
		},
		&names);
	// Outside the iteration, which holds the loader's lock.
	for (const std::string & name : names) {
		if (void * library = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) {
			dlclose(library);
		}
	}
}
