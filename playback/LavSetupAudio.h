#pragma once
// The user's LAV audio settings applied to a fresh LAV Audio Decoder: the one DirectShow call
// of the settings record lives with the player, so the document stays free of it.

#include <cstdint>

#include "model/LavSetup.h"

struct ILAVAudioSettings;

/// The five calls in order; all are made, and the result is the last failure (an HRESULT).
std::int32_t SetKorvoAudio(const CLavSetup& setup, ILAVAudioSettings* pSettings);
