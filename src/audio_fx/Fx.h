#pragma once
// Every effect kind, for callers that queue effects on an EffectProc.

#include "audio_fx/Effect.h"
#include "audio_fx/EffectProc.h"
#include "audio_fx/FxLook.h"
#include "audio_fx/FxMotion.h"
#include "audio_fx/FxRotate.h"
#include "audio_fx/FxScale.h"
#include "audio_fx/FxTriggers.h"
