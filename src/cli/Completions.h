// The completions of bash, zsh and fish, made from the command table: the command words, each
// command's options, the launcher's, and the values an option takes (the point sizes, the style
// words, yes and no, files and folders). The build writes them; `cmake --install` puts each
// where its shell looks.
#pragma once

#include <string>

namespace cli {

enum class Shell { Bash, Zsh, Fish };

// The whole completion script for `shell`.
std::string completionScript(Shell shell);

}  // namespace cli
