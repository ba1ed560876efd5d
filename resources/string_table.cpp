/*
 * Hands out a constant array of number and text pairs as a pointer and a count.
 */
#include "resources/string_table.h"

#include <iterator>

#include "resources/string_ids.h"

namespace resources {

namespace {

const XStringTableEntry kEntries[] = {
    {IDS_TOP_LAYER_TITLE, TEXT(KM_TOP_LAYER_TITLE_TEXT)},
    {IDS_BOTTOM_LAYER_TITLE, TEXT(KM_BOTTOM_LAYER_TITLE_TEXT)},
};

}  // namespace

const XStringTableEntry* LibraryStringTable() noexcept { return kEntries; }

// No entry marks the end, so this count, here 2, bounds it.
UINT LibraryStringTableSize() noexcept { return static_cast<UINT>(std::size(kEntries)); }

}  // namespace resources
