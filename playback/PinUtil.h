#pragma once
// Finding pins by direction and media type; shared by every graph builder.

#include "platform/dshow/DShow.h"

/// Whether the pin offers the major type; an input pin that offers no types takes anything.
BOOL PinHasMajorType(IPin* pPin, const GUID& majorType, PIN_DIRECTION dir);
/// First pin of the direction that PinHasMajorType accepts. The caller owns it.
HRESULT GetPin(IBaseFilter* pFilter, PIN_DIRECTION dir, const GUID& majorType, IPin** ppPin);
/// The nIndex-th pin (from 0) of the direction, whatever its type. The caller owns it.
HRESULT GetPin2(IBaseFilter* pFilter, PIN_DIRECTION dir, int nIndex, IPin** ppPin);
