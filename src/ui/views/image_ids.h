/*
 * Names the pictures of the image bundle by integer id. Most pictures come as a pair: one id for
 * normal screens and one for doubled-resolution screens. Four pictures have a single id that
 * serves every scale. An id becomes a resource path by putting it in place of the %1 in
 * kImageResourcePattern.
 */
#pragma once

// The pictures of the image bundle by id: normal set / doubled set. The main
// window picks one set by the screen scale.
namespace orv::ui {

// Both members are plain bundle ids, and a caller picks one of them by screen scale.
struct ImagePair {
  int normal;
  int doubled;
};

inline constexpr ImagePair kGlobeCompassImage{3014, 3015};
inline constexpr ImagePair kGreenFlagImage{3016, 3017};
inline constexpr ImagePair kGreenFlag2Image{3018, 3019};
// The doubled id is not always the normal id plus one (here 3020 pairs with 3023), so each pair
// must be kept exactly as written and cannot be derived from its other member.
inline constexpr ImagePair kRedCrossImage{3020, 3023};
inline constexpr ImagePair kArrowLeftButtonImage{3021, 3024};
inline constexpr ImagePair kArrowRightButtonImage{3022, 3025};
inline constexpr ImagePair kRecordButtonImage{3026, 3027};
inline constexpr ImagePair kStopButtonImage{3028, 3031};
inline constexpr ImagePair kPlayButtonImage{3029, 3032};
inline constexpr ImagePair kPauseButtonImage{3030, 3033};
inline constexpr ImagePair kNoFixSymbolImage{3034, 3038};
inline constexpr ImagePair kDialSymbolImage{3035, 3039};
inline constexpr ImagePair kWeakFixSymbolImage{3036, 3040};
inline constexpr ImagePair kGoodFixSymbolImage{3037, 3041};
inline constexpr ImagePair kFieldCompassScaleImage{3042, 3047};
inline constexpr ImagePair kFieldRoadImage{3043, 3048};
inline constexpr ImagePair kFieldClockImage{3044, 3049};
inline constexpr ImagePair kFieldSpeedometerImage{3045, 3050};
inline constexpr ImagePair kFieldCompassImage{3046, 3051};
// These two are listed out of id order, since the grey dot's ids lie above the black dot's.
// Pairing goes by name, not by position in the list.
inline constexpr ImagePair kGreyDotImage{3053, 3055};
inline constexpr ImagePair kBlackDotImage{3052, 3054};
inline constexpr ImagePair kSpeedLimitSignImage{3056, 3057};
inline constexpr ImagePair kArrowStraightImage{3062, 3070};
inline constexpr ImagePair kArrowBearRightImage{3063, 3071};
inline constexpr ImagePair kArrowTurnRightImage{3064, 3072};
inline constexpr ImagePair kArrowSharpRightImage{3065, 3073};
inline constexpr ImagePair kArrowTurnBackImage{3066, 3074};
inline constexpr ImagePair kArrowSharpLeftImage{3067, 3075};
inline constexpr ImagePair kArrowTurnLeftImage{3068, 3076};
inline constexpr ImagePair kArrowBearLeftImage{3069, 3077};
// Shared by both sets.
inline constexpr int kRedDiscImage = 3058;
// A single id with no pair, used unchanged whatever the screen scale.
inline constexpr int kRedTriangleImage = 3059;
inline constexpr int kSmallRedDiscImage = 3060;
inline constexpr int kSpeechBalloonImage = 3061;

// The resource path of a picture inside the registered bundle.
inline constexpr const char* kImageResourcePattern = ":/orvimages/%1.png";

}  // namespace orv::ui
