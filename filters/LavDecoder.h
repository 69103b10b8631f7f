#pragma once
// The common shape of the two LAV decoders: a bin around decodebin with an input pin for the
// stream kind and an output pin carrying raw samples.

#include "platform/dshow/GstFilter.h"

class CLavDecoderBase : public CGstFilter {
public:
    /// kind is MEDIATYPE_Video or MEDIATYPE_Audio; tail, when given, is placed after decodebin
    /// (its "sink" and "src" pads) and the output pin sits on its src pad.
    CLavDecoderBase(const CLSID& clsid, const char* name, const GUID& kind, GstElement* tail);

protected:
    /// Places tail after decodebin when none was given; only before anything is connected.
    void SetTail(GstElement* tail);
    CGstPin* m_pIn = nullptr;
    void OnInputConnected(CGstPin* pPin, const AM_MEDIA_TYPE* pmt) override;

private:
    static void OnDecodedPad(GstElement* decodebin, GstPad* pad, gpointer data);

    GUID m_kind;
    GstElement* m_tail;  // owned by the bin, may be null
    CGstPin* m_pOut = nullptr;
    bool m_linked = false;  // first decoded stream taken (streaming thread)
};
