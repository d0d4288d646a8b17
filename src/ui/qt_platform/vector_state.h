#pragma once

namespace orv::ui {

// Clears the upper halves of the AVX registers of the calling thread. Making
// the application object leaves them dirty on the GUI thread (some start-up
// code uses 256-bit instructions without clearing them); from then on every
// SSE instruction of that thread pays a transition penalty, which made the
// geodesy of the lists and views several times slower. Called once, right
// after the application object is made; does nothing where there is no AVX.
void ClearUpperVectorState();

}  // namespace orv::ui
