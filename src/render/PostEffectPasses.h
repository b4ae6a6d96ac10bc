#pragma once
// Pass numbers of the post-effect shaders: the bloom's and the separable
// blur's (V vertical, H horizontal; 9 or 3 taps; the channels read and written).
namespace ZarnRender {

enum class BloomShaderPass : int {
  ExtractTypeA = 0,
  ExtractTypeACut = 1,
  ExtractTypeB = 2,
  ExtractTypeBCut = 3,
  DownSample = 4,
  UpSample = 5,
  Final = 6,
  FinalWithLensDirt = 7,
};

enum class BlurShaderPass : int {
  RGBA_V_9Tap = 0,
  RGBA_H_9Tap = 1,
  RGB_V_9Tap = 2,
  RGB_H_9Tap = 3,
  RGBA_V_3Tap = 4,
  RGBA_H_3Tap = 5,
  RGB_V_3Tap = 6,
  RGB_H_3Tap = 7,
  R_V_3Tap = 8,
  R_H_3Tap = 9,
  A_V_3Tap = 10,
  A_H_3Tap = 11,
};

}  // namespace ZarnRender
