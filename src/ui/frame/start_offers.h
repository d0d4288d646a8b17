#pragma once

#include "ui/views/start_offers_view.h"

class QAction;

namespace orv::ui {

class Application;

// What the window offers at an empty start: nothing once a track is loaded or loading,
// a document imports, a recording runs or guidance has a target, as then the view has
// something of its own to show. `recordFrom` is the Record from item: enabled, a source
// is chosen and the offer starts it; else the offer opens the serial source's choice.
StartOffersInput StartOffersOf(Application& app, bool sourceActive, const QAction* recordFrom);

}  // namespace orv::ui
