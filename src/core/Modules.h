#pragma once

#include <QString>

namespace vexlo {

// Parts of the program that link large libraries (the camera's multimedia stack, the network
// stack) are built as modules and loaded on first use, so that a launch maps none of them.
// Returns the address of `symbol` in the module `name` (file name without extension), looked
// for beside the installed program under lib/vexlo and in the build tree's module folder;
// nullptr when the module is not there or does not load. A loaded module stays loaded.
void *resolveModuleSymbol(const QString &name, const char *symbol);

} // namespace vexlo
