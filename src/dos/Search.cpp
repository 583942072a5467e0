/*
 * Runs directory searches over stored result lists: findFirst resolves the pattern, collects the
 * matches with their attributes, and delivers the first; findNext delivers the rest in order. Both
 * write through fill into the current transfer area. A search is found again by that area's
 * address, not its contents, so changing the area switches searches. clock_ stamps each delivery,
 * and the search with the oldest stamp gives way when the table is full.
 */
#include "dos/Search.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <ctime>

#include "common/LittleEndian.h"
#include "dos/HostFiles.h"
#include "dos/Names.h"

namespace dos {
namespace {

// DOS time and date words of a host time stamp, in local time, clamped to 1980..2107.
void dosTimeDate(time_t when, uint16_t& time, uint16_t& date) {
    struct tm t {};
    // tm_year counts from 1900, so 80 is 1980 and 207 is 2107. A time that cannot be converted
    // also becomes 1 January 1980, midnight.
    if (localtime_r(&when, &t) == nullptr || t.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    if (t.tm_year > 207) {
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        return;
    }
    // Seconds are stored halved. 13:45:30 on 15 March 2024 gives 13, 45 and 15, packed as 0x6DAF,
    // and 44, 3 and 15, packed as 0x586F.
    time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

}  // namespace

DirectorySearch::Search* DirectorySearch::searchOf(const uint8_t* key) {
    for (Search& s : searches_)
        if (s.dta == key) return &s;
    return nullptr;
}

void DirectorySearch::fill(const Search& s, const Found& f, size_t index) {
    // Clearing first keeps the tail of a longer previous name from showing behind a shorter one.
    std::fill(dta_.begin(), dta_.end(), uint8_t{0});
    dta_[0] = static_cast<uint8_t>(s.drive + 1);
    for (size_t i = 0; i < s.pattern.size(); ++i)
        dta_[1 + i] = static_cast<uint8_t>(s.pattern[i]);
    dta_[12] = s.mask;
    // Only the low 16 bits fit, but findNext takes its position from Search::next and never reads
    // this back.
    le::putWord(dta_, 13, static_cast<uint16_t>(index & 0xFFFF));
    dta_[kDtaAttribute] = f.attribute;
    le::putWord(dta_, kDtaTime, f.time);
    le::putWord(dta_, kDtaDate, f.date);
    le::putDword(dta_, kDtaSize32, f.size);
    for (size_t i = 0; i < f.name.size() && i < 12; ++i)
        dta_[kDtaName + i] = static_cast<uint8_t>(f.name[i]);
}

Error DirectorySearch::findFirst(PathResolver& paths, std::string_view pattern,
                                 uint8_t attributeMask) {
    Result<Location> resolved = paths.resolve(pattern, Target::Pattern);
    if (!resolved.ok()) return resolved.error;
    Location& loc = resolved.value;

    Search search;
    search.dta = dta_.data();
    search.drive = loc.drive;
    search.mask = attributeMask;
    search.pattern = toEntryForm(loc.name);
    bool folders = (attributeMask & kAttrFolder) != 0;
    struct stat st {};
    // The drive's root gets no dot entries. Elsewhere both carry the time of the searched folder
    // itself, ".." included.
    if (folders && !loc.folder.empty() && ::stat(loc.host.c_str(), &st) == 0) {
        for (const char* dots : {".", ".."}) {
            if (!matchesPattern(dots, loc.name)) continue;
            Found f{dots, kAttrFolder, 0, 0, 0};
            dosTimeDate(st.st_mtime, f.time, f.date);
            search.found.push_back(std::move(f));
        }
    }
    std::vector<const FolderEntry*> matches;
    for (const FolderEntry& e : loc.entries)
        if (matchesPattern(e.dosName, loc.name)) matches.push_back(&e);
    std::sort(matches.begin(), matches.end(),
              [](const FolderEntry* a, const FolderEntry* b) { return a->dosName < b->dosName; });
    for (const FolderEntry* e : matches) {
        // An entry that can no longer be examined, such as one deleted since the listing, is left
        // out.
        if (::stat((loc.host / e->hostName).c_str(), &st) != 0) continue;
        Found f{e->dosName, 0, 0, 0, 0};
        if (S_ISDIR(st.st_mode)) {
            if (!folders) continue;
            f.attribute = kAttrFolder;
        } else if (S_ISREG(st.st_mode)) {
            // The mask filters folders only; a read-only file is returned whatever the mask says.
            f.attribute =
                static_cast<uint8_t>(kAttrArchive | (readOnlyMode(st.st_mode) ? kAttrReadOnly : 0));
            f.size = static_cast<uint32_t>(std::min<int64_t>(st.st_size, UINT32_MAX));
        } else {
            continue;  // devices, pipes and sockets are no DOS files
        }
        dosTimeDate(st.st_mtime, f.time, f.date);
        search.found.push_back(std::move(f));
    }

    auto old = std::find_if(searches_.begin(), searches_.end(),
                            [&](const Search& s) { return s.dta == search.dta; });
    // Done before the empty check, so a search that finds nothing still ends the previous one on
    // this area. A pattern that fails to resolve returns earlier and leaves that one going.
    if (old != searches_.end()) searches_.erase(old);
    if (search.found.empty()) return kFileNotFound;
    if (searches_.size() >= kMaxSearches) {
        searches_.erase(std::min_element(
            searches_.begin(), searches_.end(),
            [](const Search& a, const Search& b) { return a.lastUse < b.lastUse; }));
    }
    search.lastUse = ++clock_;
    search.next = 1;
    // Must come before the move below, which empties search.
    fill(search, search.found[0], 0);
    searches_.push_back(std::move(search));
    return kOk;
}

Error DirectorySearch::findNext() {
    Search* s = searchOf(dta_.data());
    // An area without a search and a finished search give the same error, and the area keeps its
    // last contents.
    if (!s || s->next >= s->found.size()) return kNoMoreFiles;
    s->lastUse = ++clock_;
    fill(*s, s->found[s->next], s->next);
    ++s->next;
    return kOk;
}

}  // namespace dos
