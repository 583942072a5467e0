#include "dos/Folders.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "dos/Names.h"

namespace dos {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

Result<std::vector<FolderEntry>> unlisted(int error) {
    return {{}, error == EACCES ? kAccessDenied : kPathNotFound};
}

}  // namespace

Result<std::vector<FolderEntry>> FolderCache::list(const std::filesystem::path& folder) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return unlisted(errno);
    std::vector<std::string> hostNames;
    errno = 0;
    while (dirent* e = readdir(dir.get())) {
        if (e->d_name[0] != '.') hostNames.emplace_back(e->d_name);
        errno = 0;
    }
    if (errno != 0) return unlisted(errno);
    dir.reset();
    std::sort(hostNames.begin(), hostNames.end());

    Names& names = folders_[folder.string()];
    // A DOS name stays with its host entry for as long as the entry is there; an entry that has
    // gone gives its name back, so a file that is deleted and made again under that name (as
    // the scratch file is) is found by it.
    for (auto it = names.byHostName.begin(); it != names.byHostName.end();) {
        if (std::binary_search(hostNames.begin(), hostNames.end(), it->first)) {
            ++it;
            continue;
        }
        names.taken.erase(it->second);
        it = names.byHostName.erase(it);
    }
    // Names that are 8.3 names themselves come first, so an alias never takes a real name that
    // is present; a second host name with the same DOS name (another case) gets an alias.
    std::vector<const std::string*> needAlias;
    for (const std::string& host : hostNames) {
        if (names.byHostName.count(host)) continue;
        auto shortName = shortNameOf(host);
        if (shortName && !names.taken.count(*shortName)) {
            names.byHostName.emplace(host, *shortName);
            names.taken.insert(*shortName);
        } else {
            needAlias.push_back(&host);
        }
    }
    for (const std::string* host : needAlias) {
        for (unsigned n = 1;; ++n) {
            std::string alias = makeAlias(*host, n);
            if (names.taken.insert(alias).second) {
                names.byHostName.emplace(*host, alias);
                break;
            }
        }
    }
    std::vector<FolderEntry> entries;
    entries.reserve(hostNames.size());
    for (std::string& host : hostNames) {
        std::string dosName = names.byHostName.at(host);
        entries.push_back({std::move(host), std::move(dosName)});
    }
    return {std::move(entries)};
}

const FolderEntry* findEntry(const std::vector<FolderEntry>& entries, const std::string& dosName) {
    for (const FolderEntry& e : entries)
        if (e.dosName == dosName) return &e;
    return nullptr;
}

}  // namespace dos
