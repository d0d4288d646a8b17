#pragma once

#include "app/option_values.h"
#include "ui/dialogs/options/simple_base_tab_ctrl.h"

namespace orv::ui {

// The tabs of the Options dialog, in this order: 0 "Route Guidance",
// 1 "Playback", 2 "Record", 3 "Common", 4 "Map"; tab 0 is selected first. The pages
// edit `values`, which must outlive the control.
class COVROptionsTabCtrl : public COVRSimpleBaseTabCtrl {
  Q_OBJECT

 public:
  enum Tab { kRouteGuidanceTab = 0, kPlaybackTab = 1, kRecordTab = 2, kCommonTab = 3, kMapTab = 4 };

  COVROptionsTabCtrl(OptionValues& values, int scale, QWidget* parent = nullptr);
};

}  // namespace orv::ui
