// Writes the shell completions made from the command table, for the build:
//   gly_make_completions FOLDER
// makes FOLDER/bash/glyphary, FOLDER/zsh/_glyphary and FOLDER/fish/glyphary.fish.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cli/Completions.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gly_make_completions FOLDER\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    const struct {
        cli::Shell shell;
        const char* path;
    } files[] = {{cli::Shell::Bash, "bash/glyphary"},
                 {cli::Shell::Zsh, "zsh/_glyphary"},
                 {cli::Shell::Fish, "fish/glyphary.fish"}};
    for (const auto& file : files) {
        const fs::path path = folder / file.path;
        std::error_code ignored;
        // A failure here needs no report of its own: without the folder the open below fails, and
        // the check after closing catches it.
        fs::create_directories(path.parent_path(), ignored);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << cli::completionScript(file.shell);
        // Closing writes out what is still buffered, so the test must follow it; a full disk might
        // otherwise go unnoticed.
        out.close();
        if (!out) {
            std::cerr << "gly_make_completions: cannot write " << path.string() << "\n";
            // The first failure ends the run, leaving files already written in place.
            return 1;
        }
    }
    return 0;
}
