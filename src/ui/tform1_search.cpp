// The search run from the window.
#include "ui/tform1.h"

namespace kototsuna {

void TForm1::SB1Click() { RunSearch(); }

void TForm1::SB2Click() { StopRequested = true; }

void TForm1::RunSearch() {}

}  // namespace kototsuna
