// Directory search (1Ah, 4Eh, 4Fh): the disk transfer area and the searches going in it. Each
// search takes its entries when it starts and belongs to the DTA it was started with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/Dos.h"
#include "dos/Paths.h"

namespace dos {

class DirectorySearch {
  public:
    DirectorySearch() : dta_(defaultDta_) {}
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    void setTransferArea(std::span<uint8_t, kDtaSize> dta) { dta_ = dta; }
    Error findFirst(PathResolver& paths, std::string_view pattern, uint8_t attributeMask);
    Error findNext();

  private:
    // One entry found by a search, ready for the disk transfer area.
    struct Found {
        std::string name;
        uint8_t attribute = 0;
        uint16_t time = 0, date = 0;
        uint32_t size = 0;
    };
    struct Search {
        const uint8_t* dta = nullptr;  // the disk transfer area the search belongs to
        uint8_t drive = 0;
        uint8_t mask = 0;
        std::array<char, 11> pattern{};
        std::vector<Found> found;
        size_t next = 0;
        uint64_t lastUse = 0;
    };
    static constexpr size_t kMaxSearches = 8;  // searches kept at once, one per DTA

    Search* searchOf(const uint8_t* key);
    void fill(const Search& s, const Found& f, size_t index);

    std::array<uint8_t, kDtaSize> defaultDta_{};  // the DTA before the program sets its own
    std::span<uint8_t> dta_;
    std::vector<Search> searches_;
    uint64_t clock_ = 0;
};

}  // namespace dos
