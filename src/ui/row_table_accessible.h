#pragma once

namespace leitkern {

// Lets screen readers and UI automation read every painted row table (side by side,
// contradictions, proposals) as a table of text cells. Safe to call more than once.
void install_row_table_accessibility();

}  // namespace leitkern
