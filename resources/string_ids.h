// Numbers and texts of the key mapper's string table (language 1033). The
// resource script and the table registered with the class library both take
// them from here, so the two cannot drift apart.
#pragma once

#define IDS_TOP_LAYER_TITLE 1
#define IDS_BOTTOM_LAYER_TITLE 2

#define KM_TOP_LAYER_TITLE_TEXT "Global Shortcuts"
#define KM_BOTTOM_LAYER_TITLE_TEXT "Global Shortcuts Conditional"
