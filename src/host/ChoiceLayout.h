// Where the items of a choice run (22h, 1Eh) lie on the screen and how the arrow keys move its
// highlight: items numbered row by row from the first item's cell.
#pragma once

#include <cstdint>
#include <optional>

#include "host/HostServices.h"

namespace host {

struct CellRect {
    int top = 0, left = 0, bottom = 0, right = 0;  // inclusive
    bool contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

enum class Arrow : uint8_t { Up, Down, Left, Right };

class ChoiceLayout {
  public:
    explicit ChoiceLayout(const ChoiceParams& params);

    int count() const { return count_; }
    // Items are numbered from 0 here; the host reports them from 1.
    CellRect item(int index) const;
    std::optional<int> itemAt(int row, int column) const;
    // The item that BL names, or the first one when BL is 0 or past the last item.
    int firstHighlighted(uint8_t bl) const;
    // The item an arrow moves to; nullopt when there is no neighbour that way and the arrow
    // ends the run (`ends`), so that the caller ends it with the arrow's scan code.
    std::optional<int> move(int index, Arrow arrow, bool ends) const;

  private:
    bool exists(int row, int column) const;

    ChoiceParams params_;
    int count_ = 0;
    int columns_ = 1;
    int rows_ = 0;
};

}  // namespace host
