// The DOS view of host folders: every visible host entry under its DOS name (its own 8.3 name
// in upper case, or an alias), each name kept for as long as its entry is there, so an alias
// never changes under a file that stays.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dos/Dos.h"

namespace dos {

struct FolderEntry {
    std::string hostName;
    std::string dosName;
};

class FolderCache {
  public:
    // Lists `folder`: its entries in host-name order, without the hidden ones (host names that
    // start with "."); kAccessDenied when it may not be read, kPathNotFound when it cannot be
    // for another reason.
    Result<std::vector<FolderEntry>> list(const std::filesystem::path& folder);

  private:
    struct Names {
        std::map<std::string, std::string> byHostName;  // host name -> DOS name, while present
        std::set<std::string> taken;                    // the DOS names held
    };
    std::map<std::string, Names> folders_;  // by the host folder's path as walked
};

// The entry of `entries` whose DOS name is `dosName`, if any.
const FolderEntry* findEntry(const std::vector<FolderEntry>& entries, const std::string& dosName);

}  // namespace dos
