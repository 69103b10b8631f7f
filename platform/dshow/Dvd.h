#pragma once
// The DVD Navigator: its identifiers, its two control interfaces with the calls the player
// makes, and the DVD events it sends to the graph.

#include "platform/dshow/DShow.h"

constexpr CLSID CLSID_DVDNavigator = {0x9B8C4620, 0x2C1A, 0x11D0, {0x84, 0x93, 0x00, 0xA0, 0x24, 0x38, 0xAD, 0x48}};
constexpr IID IID_IDvdControl2 = {0x33BC7430, 0xEEC0, 0x11D2, {0x82, 0x01, 0x00, 0xA0, 0xC9, 0xD7, 0x48, 0x42}};
constexpr IID IID_IDvdInfo2 = {0x34151510, 0xEEC0, 0x11D2, {0x82, 0x01, 0x00, 0xA0, 0xC9, 0xD7, 0x48, 0x42}};

// Graph events of a DVD graph (param1, param2 as DirectShow defines them).
constexpr LONG EC_DVD_DOMAIN_CHANGE = 0x0101;      // DVD_DOMAIN
constexpr LONG EC_DVD_TITLE_CHANGE = 0x0102;       // title number
constexpr LONG EC_DVD_CHAPTER_START = 0x0103;      // chapter number
constexpr LONG EC_DVD_BUTTON_CHANGE = 0x0107;      // buttons available, current button
constexpr LONG EC_DVD_CURRENT_TIME = 0x010B;       // BCD time code
constexpr LONG EC_DVD_ERROR = 0x010C;              // DVD_ERROR
constexpr LONG EC_DVD_WARNING = 0x010D;            // DVD_WARNING
constexpr LONG EC_DVD_NO_FP_PGC = 0x010F;          // the disc has no first-play program chain
constexpr LONG EC_DVD_CURRENT_HMSF_TIME = 0x011A;  // DVD_HMSF_TIMECODE packed into param1

enum DVD_DOMAIN {
    DVD_DOMAIN_FirstPlay = 1,
    DVD_DOMAIN_VideoManagerMenu = 2,
    DVD_DOMAIN_VideoTitleSetMenu = 3,
    DVD_DOMAIN_Title = 4,
    DVD_DOMAIN_Stop = 5,
};

enum DVD_MENU_ID {
    DVD_MENU_Title = 2,
    DVD_MENU_Root = 3,
    DVD_MENU_Subpicture = 4,
    DVD_MENU_Audio = 5,
    DVD_MENU_Angle = 6,
    DVD_MENU_Chapter = 7,
};

enum DVD_RELATIVE_BUTTON {
    DVD_Relative_Upper = 1,
    DVD_Relative_Lower = 2,
    DVD_Relative_Left = 3,
    DVD_Relative_Right = 4,
};

enum DVD_DISC_SIDE { DVD_SIDE_A = 1, DVD_SIDE_B = 2 };

constexpr DWORD DVD_CMD_FLAG_None = 0;

struct DVD_HMSF_TIMECODE {
    BYTE bHours;
    BYTE bMinutes;
    BYTE bSeconds;
    BYTE bFrames;
};

/// The time code as an event parameter: bHours in the low byte, then minutes, seconds, frames.
inline LONG_PTR PackHmsf(const DVD_HMSF_TIMECODE& t) {
    return static_cast<LONG_PTR>(t.bHours | (t.bMinutes << 8) | (t.bSeconds << 16) |
                                 (static_cast<ULONG>(t.bFrames) << 24));
}
inline DVD_HMSF_TIMECODE UnpackHmsf(LONG_PTR p) {
    const auto v = static_cast<ULONG>(p);
    return {static_cast<BYTE>(v & 0xFF), static_cast<BYTE>((v >> 8) & 0xFF), static_cast<BYTE>((v >> 16) & 0xFF),
            static_cast<BYTE>((v >> 24) & 0xFF)};
}

struct POINT {
    LONG x = 0, y = 0;
};

/// A command's progress object; the player never asks for one (it passes null).
struct IDvdCmd : IUnknown {
protected:
    ~IDvdCmd() = default;
};

struct IDvdControl2 : IUnknown {
    virtual HRESULT PlayTitle(ULONG ulTitle, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    virtual HRESULT PlayChapterInTitle(ULONG ulTitle, ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    virtual HRESULT PlayAtTimeInTitle(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    virtual HRESULT ShowMenu(DVD_MENU_ID MenuID, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    /// The point is in the video window's owner's client coordinates.
    virtual HRESULT SelectAtPosition(POINT point) = 0;
    virtual HRESULT ActivateAtPosition(POINT point) = 0;
    /// The menu's keys: the button beside the selected one, and the selected one pressed.
    virtual HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON buttonDir) = 0;
    virtual HRESULT ActivateButton() = 0;
    virtual HRESULT SetDVDDirectory(LPCOLESTR pszwPath) = 0;
    /// Streams by their number among the title's (from 0); the choice holds until the disc's
    /// program chooses again (a new title).
    virtual HRESULT SelectAudioStream(ULONG ulAudio, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    virtual HRESULT SelectSubpictureStream(ULONG ulSubPicture, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    /// FALSE shows only the sub-pictures the disc forces (menus, forced captions).
    virtual HRESULT SetSubpictureState(BOOL bState, DWORD dwFlags, IDvdCmd** ppCmd) = 0;

protected:
    ~IDvdControl2() = default;
};

struct IDvdInfo2 : IUnknown {
    virtual HRESULT GetCurrentDomain(DVD_DOMAIN* pDomain) = 0;
    virtual HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* pTotalTime, ULONG* ulTimeCodeFlags) = 0;
    virtual HRESULT GetDVDVolumeInfo(ULONG* pulNumOfVolumes, ULONG* pulVolume, DVD_DISC_SIDE* pSide,
                                     ULONG* pulNumOfTitles) = 0;
    virtual HRESULT GetNumberOfChapters(ULONG ulTitle, ULONG* pulNumOfChapters) = 0;
    virtual HRESULT GetCurrentButton(ULONG* pulButtonsAvailable, ULONG* pulCurrentButton) = 0;
    virtual HRESULT GetCurrentAudio(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream) = 0;
    virtual HRESULT GetCurrentSubpicture(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream, BOOL* pbIsDisabled) = 0;
    /// A stream's language as the disc's information files name it: the two letters of its ISO
    /// 639 code, first letter in the high byte; 0 when the disc names none.
    virtual HRESULT GetAudioLanguage(ULONG ulStream, DWORD* pLanguage) = 0;
    virtual HRESULT GetSubpictureLanguage(ULONG ulStream, DWORD* pLanguage) = 0;

protected:
    ~IDvdInfo2() = default;
};

/// The language's name in the user's language ("English", "Deutsch" ...) from its code as
/// GetAudioLanguage gives it; empty for 0 or a code no table knows.
CString DvdLanguageName(DWORD language);

/// Makes a DVD Navigator; what CoCreateInstance(CLSID_DVDNavigator) calls.
HRESULT CreateDvdNavigator(REFIID riid, void** ppv);
