/*
 * Turns item numbers into screen cells and back, and steps an item number with the arrow keys. The
 * row and column counts are fixed at construction, and the last row may be short, so moves test
 * whether a place in the grid holds an item.
 */
#include "host/ChoiceLayout.h"

namespace host {

// Zero columns become 1 because later steps divide by the count. Rows round up: 7 items in 3
// columns give (7 + 2) / 3 = 3 rows.
ChoiceLayout::ChoiceLayout(const ChoiceParams& params)
    : params_(params),
      count_(params.items),
      columns_(params.columns == 0 ? 1 : params.columns),
      rows_((count_ + columns_ - 1) / columns_) {}

CellRect ChoiceLayout::item(int index) const {
    const int row = index / columns_, column = index % columns_;
    const int height = params_.itemHeight == 0 ? 1 : params_.itemHeight;
    const int width = params_.itemWidth == 0 ? 1 : params_.itemWidth;
    CellRect rect;
    rect.top = params_.row + row * (height + params_.rowGap);
    rect.left = params_.column + column * (width + params_.columnGap);
    rect.bottom = rect.top + height - 1;
    rect.right = rect.left + width - 1;
    return rect;
}

std::optional<int> ChoiceLayout::itemAt(int row, int column) const {
    for (int index = 0; index < count_; ++index) {
        if (item(index).contains(row, column)) return index;
    }
    return std::nullopt;
}

// BL counts from 1: with 5 items, 3 gives index 2, while 0 and 6 both give 0.
int ChoiceLayout::firstHighlighted(uint8_t bl) const {
    return bl == 0 || bl > count_ ? 0 : bl - 1;
}

bool ChoiceLayout::exists(int row, int column) const {
    return row >= 0 && row < rows_ && column >= 0 && column < columns_ &&
           row * columns_ + column < count_;
}

std::optional<int> ChoiceLayout::move(int index, Arrow arrow, bool ends) const {
    if (count_ == 0) return ends ? std::nullopt : std::optional<int>(index);
    const int row = index / columns_, column = index % columns_;
    switch (arrow) {
        case Arrow::Up:
            if (exists(row - 1, column)) return index - columns_;
            if (ends) return std::nullopt;
            // Wrap to the lowest item of this column.
            for (int r = rows_ - 1; r >= 0; --r) {
                // With 7 items in 3 columns, Up from item 1 finds no item at row 2, column 1, and
                // lands on item 4.
                if (exists(r, column)) return r * columns_ + column;
            }
            return index;
        case Arrow::Down:
            if (exists(row + 1, column)) return index + columns_;
            if (ends) return std::nullopt;
            return column;
        case Arrow::Left:
            if (column > 0) return index - 1;
            if (ends) return std::nullopt;
            // Without `ends`, Left from the first column goes to the end of the row above.
            return index == 0 ? count_ - 1 : index - 1;
        case Arrow::Right:
            if (column + 1 < columns_ && index + 1 < count_) return index + 1;
            if (ends) return std::nullopt;
            return index + 1 == count_ ? 0 : index + 1;
    }
    return index;
}

}  // namespace host
