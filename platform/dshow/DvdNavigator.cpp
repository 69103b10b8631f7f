// The DVD Navigator on GStreamer's DVD source (rsndvdbin): it reads a VIDEO_TS folder, runs
// the disc's navigation, and hands out the picture (sub-pictures and menu highlights drawn in),
// the sub-picture stream and the audio on its pins "Video", "SubPicture" and "AC3". Title,
// chapter, domain, time and menu-button changes become DVD graph events.

#include <gst/tag/tag.h>
#include <gst/video/navigation.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dshow/Dvd.h"
#include "platform/dshow/DvdDisc.h"
#include "platform/dshow/DvdLibraries.h"
#include "platform/dshow/GstFilter.h"
#include "platform/dshow/GstRef.h"

namespace {

constexpr guint kTimePollMs = 40;  // places are told within this of their picture
// A DVD pack is one 2048-byte sector, so the source probe can walk a buffer in strides of this
// size.
constexpr gsize kBlock = 2048;

// Splits by division: 3725 seconds gives 1 hour, 2 minutes and 5 seconds. Hours are capped at 255
// because the field is one byte; whatever else the structure holds stays zero.
DVD_HMSF_TIMECODE Hmsf(ULONG seconds) {
    DVD_HMSF_TIMECODE t{};
    t.bHours = static_cast<BYTE>(std::min<ULONG>(seconds / 3600, 255));
    t.bMinutes = static_cast<BYTE>(seconds / 60 % 60);
    t.bSeconds = static_cast<BYTE>(seconds % 60);
    return t;
}

// Commands go into m_srcPad as seek or navigation events, or to its peer as stream choices. A
// probe on the same pad watches what the source reads and queues each new place; the timer on the
// graph's thread releases a place when its picture is due. Title, chapter and domain therefore
// change when the picture does, not when a command returns.
class CDvdNavigator : public CWithInterfaces<CGstFilter, IDvdControl2, IDvdInfo2, IKorvoGstBusClient> {
public:
    CDvdNavigator() : CWithInterfaces(CLSID_DVDNavigator, "dvd-navigator") {}

    // PostLocked reads the graph pointer under the same mutex, so an event cannot be posted
    // through a graph that is just being left. The mutex is not recursive: nothing called from
    // here may come back into Post.
    HRESULT JoinFilterGraph(IFilterGraph* pGraph, LPCOLESTR pName) override {
        std::lock_guard<std::mutex> lock(m_mutex);  // streaming threads tell the graph of buttons
        return CGstFilter::JoinFilterGraph(pGraph, pName);
    }

    // ---- IDvdControl2
    HRESULT SetDVDDirectory(LPCOLESTR pszwPath) override {
        if (!pszwPath) return E_POINTER;
        // m_dvd doubles as the "disc is open" flag that the commands test, and a navigator takes
        // one folder in its life.
        if (m_dvd) return VFW_E_WRONG_STATE;
        // The stripped string is both the source's device and the key by which
        // QueryDvdMachinePlace finds the disc machine, and that lookup compares exactly.
        // "/media/disc/" becomes "/media/disc", while a lone "/" is kept.
        std::string folder = Utf8OfOle(pszwPath);
        while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) return E_INVALIDARG;
        // Read before any element is made: a folder without a DVD leaves m_dvd null, so another
        // folder can still be set.
        if (!ReadDiscInfo(folder, m_info)) return E_FAIL;
        m_folder = folder;
        // Until the first segment event arrives, a plain time segment lets QueuePlace turn pack
        // times into running times.
        gst_segment_init(&m_segment, GST_FORMAT_TIME);

        m_dvd = gst_element_factory_make("rsndvdbin", "dvd");
        if (!m_dvd) return E_FAIL;
        g_object_set(m_dvd, "device", folder.c_str(), nullptr);
        // Connected while the element is still in its NULL state, so no pad can appear unheard.
        g_signal_connect(m_dvd, "pad-added", G_CALLBACK(&CDvdNavigator::OnPadAdded), this);
        gst_bin_add(GST_BIN(m_bin.get()), m_dvd);
        // The source exists once the bin is ready; it must run the disc's first-play chain
        // instead of jumping to the menu.
        gst_element_set_state(m_dvd, GST_STATE_READY);
        // The lookup also searches nested bins and returns a reference of its own, which Adopt
        // takes over.
        m_src = GstRef<GstElement>::Adopt(gst_bin_get_by_name(GST_BIN(m_dvd), "dvdsrc"));
        if (!m_src) return E_FAIL;
        // GObject warns when a property the element lacks is set, so it is looked up first.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(m_src.get()), "fast-start"))
            g_object_set(m_src.get(), "fast-start", FALSE, nullptr);
        m_srcPad = GstRef<GstPad>::Adopt(gst_element_get_static_pad(m_src.get(), "src"));
        // The probe sits ahead of the demuxer, where packs are still whole and the source's DVD
        // events pass in order with them.
        gst_pad_add_probe(m_srcPad.get(),
                          static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                          &CDvdNavigator::OnSourceData, this, nullptr);
        // An unknown nick gives GST_FORMAT_UNDEFINED, which Seek refuses, so title jumps then fail
        // cleanly.
        m_titleFormat = gst_format_get_by_nick("title");

        char caps[160];
        // With the default DiscInfo this reads width 720, height 480 and pixel shape 8/9: 720 * 8
        // / 9 is 640, so the picture is shown as 4:3.
        std::snprintf(caps, sizeof caps,
                      "video/x-raw, width=(int)%d, height=(int)%d, pixel-aspect-ratio=(fraction)%d/%d", m_info.width,
                      m_info.height, m_info.parN, m_info.parD);
        // The second argument must equal the name of the source's pad, since OnPadAdded pairs
        // streams with pins by that name alone.
        AddOutput(u"Video", "video", caps);
        AddOutput(u"SubPicture", "subpicture", "subpicture/x-dvd");
        // A disc without audio offers no such pin, so nothing can be connected to a stream that
        // would never come.
        if (m_info.hasAudio) AddOutput(u"AC3", "audio", "audio/x-raw");

        // m_timer holds its own reference besides the one the main context takes on attaching; the
        // destructor gives it back.
        m_timer = g_timeout_source_new(kTimePollMs);
        g_source_set_callback(m_timer, &CDvdNavigator::OnTimer, this, nullptr);
        // The timer runs on the calling thread's main context when it has one, else on the default
        // one. The title, chapter and pending-seek members have no lock and rely on that loop
        // being the graph's thread.
        GMainContext* ctx = g_main_context_get_thread_default();
        g_source_attach(m_timer, ctx ? ctx : g_main_context_default());

        // m_domain is still 0 here, so this counts as a change and is posted.
        SetDomain(DVD_DOMAIN_FirstPlay);
        if (!m_info.hasFirstPlay) Post(EC_DVD_NO_FP_PGC, 0, 0);
        return S_OK;
    }

    HRESULT PlayTitle(ULONG ulTitle, DWORD, IDvdCmd** ppCmd) override {
        if (ppCmd) *ppCmd = nullptr;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        // Titles count from 1 while the vectors start at 0; the lower bound also keeps the index
        // title - 1 from wrapping round.
        if (ulTitle < 1 || ulTitle > m_info.titleSeconds.size()) return E_INVALIDARG;
        // Success means the source took the jump. m_title and the title event follow later, when
        // SetPlace sees the new title on screen.
        return Seek(m_titleFormat, ulTitle) ? S_OK : E_FAIL;
    }

    HRESULT PlayChapterInTitle(ULONG ulTitle, ULONG ulChapter, DWORD, IDvdCmd** ppCmd) override {
        if (ppCmd) *ppCmd = nullptr;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        if (ulTitle < 1 || ulTitle > m_info.titleSeconds.size()) return E_INVALIDARG;
        // chapters is indexed by a title checked against titleSeconds, so the two vectors must
        // keep one entry per title.
        if (ulChapter < 1 || ulChapter > m_info.chapters[ulTitle - 1]) return E_INVALIDARG;
        // Chapter 1 is the title's own start, so coming from another title the title jump is
        // enough and no second seek is left waiting.
        return SeekInTitle(ulTitle, gst_format_get_by_nick("chapter"), ulChapter, ulChapter == 1) ? S_OK : E_FAIL;
    }

    HRESULT PlayAtTimeInTitle(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime, DWORD, IDvdCmd** ppCmd) override {
        if (ppCmd) *ppCmd = nullptr;
        if (!pStartTime) return E_POINTER;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        if (ulTitle < 1 || ulTitle > m_info.titleSeconds.size()) return E_INVALIDARG;
        // One hour, two minutes and five seconds give 3600 + 120 + 5 = 3725. Frames are not
        // counted, and a time equal to the title's length is still accepted.
        const ULONG seconds = pStartTime->bHours * 3600u + pStartTime->bMinutes * 60u + pStartTime->bSeconds;
        if (seconds > m_info.titleSeconds[ulTitle - 1]) return E_INVALIDARG;
        // Widened before the multiplication: times in nanoseconds pass 32 bits after about four
        // seconds.
        return SeekInTitle(ulTitle, GST_FORMAT_TIME, static_cast<gint64>(seconds) * GST_SECOND, seconds == 0) ? S_OK
                                                                                                              : E_FAIL;
    }

    HRESULT ShowMenu(DVD_MENU_ID MenuID, DWORD, IDvdCmd** ppCmd) override {
        if (ppCmd) *ppCmd = nullptr;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        GstNavigationCommand command;
        switch (MenuID) {
            case DVD_MENU_Title: command = GST_NAVIGATION_COMMAND_DVD_TITLE_MENU; break;
            case DVD_MENU_Root: command = GST_NAVIGATION_COMMAND_DVD_ROOT_MENU; break;
            case DVD_MENU_Subpicture: command = GST_NAVIGATION_COMMAND_DVD_SUBPICTURE_MENU; break;
            case DVD_MENU_Audio: command = GST_NAVIGATION_COMMAND_DVD_AUDIO_MENU; break;
            case DVD_MENU_Angle: command = GST_NAVIGATION_COMMAND_DVD_ANGLE_MENU; break;
            case DVD_MENU_Chapter: command = GST_NAVIGATION_COMMAND_DVD_CHAPTER_MENU; break;
            default: return E_INVALIDARG;
        }
        // S_OK says only that the source accepted the command; the switch to the menu shows up
        // later as a domain change.
        return SendUpstream(gst_navigation_event_new_command(command)) ? S_OK : E_FAIL;
    }

    HRESULT SelectAtPosition(POINT point) override {
        LONG x = 0, y = 0;
        // The point arrives in window coordinates, but the source compares it with button
        // rectangles in the picture's own, so it is mapped first.
        if (!m_dvd || !ToPicture(point, x, y)) return E_FAIL;
        return SendUpstream(gst_navigation_event_new_mouse_move(x, y, GST_NAVIGATION_MODIFIER_NONE)) ? S_OK : E_FAIL;
    }

    HRESULT ActivateAtPosition(POINT point) override {
        LONG x = 0, y = 0;
        if (!m_dvd || !ToPicture(point, x, y)) return E_FAIL;
        // The move makes the button under the point the selected one before the release activates
        // it. Only the release's result is returned.
        SendUpstream(gst_navigation_event_new_mouse_move(x, y, GST_NAVIGATION_MODIFIER_NONE));
        return SendUpstream(gst_navigation_event_new_mouse_button_release(1, x, y, GST_NAVIGATION_MODIFIER_NONE))
                   ? S_OK
                   : E_FAIL;
    }

    HRESULT SelectAudioStream(ULONG ulAudio, DWORD, IDvdCmd** ppCmd) override {
        if (ppCmd) *ppCmd = nullptr;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        GstStructure* s = nullptr;
        {
            // The lock covers the list and the building of the event but ends before the send. The
            // event is serialized with the data, so sending may wait for a streaming thread, and
            // that thread may itself need this mutex in the probe.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (ulAudio >= m_audio.size()) return E_INVALIDARG;
            // Remembered apart from the current stream so that OnStreamChoice can put it back
            // whenever the disc's program chooses again.
            m_chosenAudio = static_cast<int>(ulAudio);
            m_currentAudio = ulAudio;
            // The logical id is the index in m_audio; the physical id is the number the disc gave
            // for that entry. They must name the same stream.
            s = gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING, "dvd-set-audio-track", "logical-id",
                                  G_TYPE_INT, static_cast<gint>(ulAudio), "physical-id", G_TYPE_INT,
                                  m_audio[ulAudio].physical, nullptr);
        }
        return SendToDemuxer(gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, s)) ? S_OK : E_FAIL;
    }

    HRESULT SelectSubpictureStream(ULONG ulSubPicture, DWORD, IDvdCmd** ppCmd) override {
        if (ppCmd) *ppCmd = nullptr;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (ulSubPicture >= m_subpictures.size()) return E_INVALIDARG;
        m_chosenSubpicture = static_cast<int>(ulSubPicture);
        m_currentSubpicture = ulSubPicture;
        // While sub-pictures are off no event is sent; the index waits in m_chosenSubpicture for
        // SetSubpictureState.
        if (!m_subpictureOn) return S_OK;  // shown once switched on
        GstEvent* ev = SubpictureEventLocked();
        // Released by hand before sending, for the same reason as in SelectAudioStream: the send
        // may wait for a streaming thread.
        lock.unlock();
        return SendToDemuxer(ev) ? S_OK : E_FAIL;
    }

    HRESULT SetSubpictureState(BOOL bState, DWORD, IDvdCmd** ppCmd) override {
        if (ppCmd) *ppCmd = nullptr;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        std::unique_lock<std::mutex> lock(m_mutex);
        // This also guards SubpictureEventLocked, which indexes the list without testing for an
        // empty one.
        if (m_subpictures.empty()) return VFW_E_WRONG_STATE;
        m_subpictureOn = bState != FALSE;
        // From here on the on/off state is the user's: OnStreamChoice writes it into the disc's
        // events instead of reading it from them.
        m_subpictureChosenState = true;
        // Switching on or off without having picked a stream makes the current one the user's
        // choice, so the event names the stream already in use.
        if (m_chosenSubpicture < 0) m_chosenSubpicture = static_cast<int>(m_currentSubpicture);
        GstEvent* ev = SubpictureEventLocked();
        lock.unlock();
        return SendToDemuxer(ev) ? S_OK : E_FAIL;
    }

    HRESULT SelectRelativeButton(DVD_RELATIVE_BUTTON buttonDir) override {
        if (!m_dvd) return VFW_E_WRONG_STATE;
        GstNavigationCommand command;
        switch (buttonDir) {
            case DVD_Relative_Upper: command = GST_NAVIGATION_COMMAND_UP; break;
            case DVD_Relative_Lower: command = GST_NAVIGATION_COMMAND_DOWN; break;
            case DVD_Relative_Left: command = GST_NAVIGATION_COMMAND_LEFT; break;
            case DVD_Relative_Right: command = GST_NAVIGATION_COMMAND_RIGHT; break;
            default: return E_INVALIDARG;
        }
        // The source works out the neighbouring button itself; the result comes back as a
        // highlight event and ends in EC_DVD_BUTTON_CHANGE.
        return SendUpstream(gst_navigation_event_new_command(command)) ? S_OK : E_FAIL;
    }

    HRESULT ActivateButton() override {
        if (!m_dvd) return VFW_E_WRONG_STATE;
        return SendUpstream(gst_navigation_event_new_command(GST_NAVIGATION_COMMAND_ACTIVATE)) ? S_OK : E_FAIL;
    }

    // ---- IDvdInfo2
    HRESULT GetCurrentDomain(DVD_DOMAIN* pDomain) override {
        if (!pDomain) return E_POINTER;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        *pDomain = static_cast<DVD_DOMAIN>(m_domain);
        return S_OK;
    }

    HRESULT GetTotalTitleTime(DVD_HMSF_TIMECODE* pTotalTime, ULONG* ulTimeCodeFlags) override {
        if (!pTotalTime) return E_POINTER;
        // A length exists only inside a title. Menus, first play and stop have m_title at 0 and
        // are refused.
        if (!m_dvd || m_domain != DVD_DOMAIN_Title || m_title < 1 || m_title > m_info.titleSeconds.size())
            return VFW_E_WRONG_STATE;
        *pTotalTime = Hmsf(m_info.titleSeconds[m_title - 1]);
        if (ulTimeCodeFlags) *ulTimeCodeFlags = 0;
        return S_OK;
    }

    HRESULT GetDVDVolumeInfo(ULONG* pulNumOfVolumes, ULONG* pulVolume, DVD_DISC_SIDE* pSide,
                             ULONG* pulNumOfTitles) override {
        if (!pulNumOfVolumes || !pulVolume || !pSide || !pulNumOfTitles) return E_POINTER;
        // The folder always counts as side A of volume 1 of 1; only the number of titles comes
        // from the disc.
        if (!m_dvd) return VFW_E_WRONG_STATE;
        *pulNumOfVolumes = 1;
        *pulVolume = 1;
        *pSide = DVD_SIDE_A;
        *pulNumOfTitles = static_cast<ULONG>(m_info.titleSeconds.size());
        return S_OK;
    }

    HRESULT GetNumberOfChapters(ULONG ulTitle, ULONG* pulNumOfChapters) override {
        if (!pulNumOfChapters) return E_POINTER;
        if (!m_dvd) return VFW_E_WRONG_STATE;
        if (ulTitle < 1 || ulTitle > m_info.chapters.size()) return E_INVALIDARG;
        *pulNumOfChapters = m_info.chapters[ulTitle - 1];
        return S_OK;
    }

    HRESULT GetCurrentButton(ULONG* pulButtonsAvailable, ULONG* pulCurrentButton) override {
        if (!pulButtonsAvailable || !pulCurrentButton) return E_POINTER;
        // Needs no open disc: before one is set both numbers are 0, as they are for a picture
        // without a menu.
        std::lock_guard<std::mutex> lock(m_mutex);
        *pulButtonsAvailable = m_buttons;
        *pulCurrentButton = m_button;
        return S_OK;
    }

    HRESULT GetCurrentAudio(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream) override {
        if (!pulStreamsAvailable || !pulCurrentStream) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        *pulStreamsAvailable = static_cast<ULONG>(m_audio.size());
        *pulCurrentStream = m_currentAudio;
        return S_OK;
    }

    HRESULT GetCurrentSubpicture(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream, BOOL* pbIsDisabled) override {
        if (!pulStreamsAvailable || !pulCurrentStream || !pbIsDisabled) return E_POINTER;
        // Count, stream and state are read under one lock, so the three answers belong together
        // even while the probe replaces the lists.
        std::lock_guard<std::mutex> lock(m_mutex);
        *pulStreamsAvailable = static_cast<ULONG>(m_subpictures.size());
        *pulCurrentStream = m_currentSubpicture;
        *pbIsDisabled = m_subpictureOn ? FALSE : TRUE;
        return S_OK;
    }

    HRESULT GetAudioLanguage(ULONG ulStream, DWORD* pLanguage) override {
        if (!pLanguage) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Streams count from 0 here, unlike titles and chapters. A language of 0 means none is
        // known, which DvdLanguageName turns into an empty string.
        if (ulStream >= m_audio.size()) return E_INVALIDARG;
        *pLanguage = m_audio[ulStream].language;
        return S_OK;
    }

    HRESULT GetSubpictureLanguage(ULONG ulStream, DWORD* pLanguage) override {
        if (!pLanguage) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ulStream >= m_subpictures.size()) return E_INVALIDARG;
        *pLanguage = m_subpictures[ulStream].language;
        return S_OK;
    }

    // ---- the graph's bus (its thread)
    void OnBusMessage(GstMessage* m) override {
        if (!m_dvd) return;
        // The order matters: places told after the Stop domain would move the navigator back into
        // a title or menu that has ended.
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS) {
            // The last pictures are shown: every place still waiting is told, in order.
            ReportPlaces(GST_CLOCK_TIME_NONE);
            SetDomain(DVD_DOMAIN_Stop);
        }
    }

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override {
        if (riid == IID_IDvdControl2)
            *ppv = static_cast<IDvdControl2*>(this);
        else if (riid == IID_IDvdInfo2)
            *ppv = static_cast<IDvdInfo2*>(this);
        else if (riid == IID_IKorvoGstBusClient)
            *ppv = static_cast<IKorvoGstBusClient*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The caller receives a counted reference; the failure branch has already returned with a
        // null pointer and no reference.
        AddRef();
        return S_OK;
    }

private:
    ~CDvdNavigator() override {
        // Timer, probe and pad callbacks all hold a bare pointer to this object. The timer goes
        // first, then the NULL state stops the streaming threads, and both happen before the
        // members those callbacks use are destroyed.
        if (m_timer) {
            g_source_destroy(m_timer);
            g_source_unref(m_timer);
        }
        gst_element_set_state(m_bin.get(), GST_STATE_NULL);
    }

    void AddOutput(const char16_t* name, const char* padName, const char* caps) {
        AM_MEDIA_TYPE mt = MakeCapsMediaType(MEDIATYPE_DVD_ENCRYPTED_PACK, caps);
        AddPin(PINDIR_OUTPUT, name, padName, nullptr, mt);
        FreeMediaType(mt);
    }

    // Streaming thread: the source's streams reach the pins; a stream no pin carries is dropped.
    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<CDvdNavigator*>(data);
        gchar* name = gst_pad_get_name(pad);  // the source's pads are named as our pins' pads
        auto ghost = GstRef<GstPad>::Adopt(gst_element_get_static_pad(self->m_bin.get(), name));
        g_free(name);
        // A ghost pad exists for each pin, but only one linked downstream can take data. Other
        // streams go into a fake sink, because pushing into an unlinked pad returns an error that
        // can stop the source.
        if (ghost && gst_pad_is_linked(ghost.get()))
            gst_ghost_pad_set_target(GST_GHOST_PAD(ghost.get()), pad);
        else
            DropIntoFakeSink(self->m_bin.get(), pad);
    }

    // Streaming thread: navigation packs tell how many buttons the menu has, highlight events
    // which one is selected. The source reads a pack ahead of its time and acts on the mouse
    // only once the clock reaches it, which its highlight event shows: only then are the
    // buttons told, so a move right after they are told is not lost.
    static GstPadProbeReturn OnSourceData(GstPad*, GstPadProbeInfo* info, gpointer data) {
        // Each path through the probe returns OK: it watches and at most rewrites a stream choice,
        // but drops nothing.
        auto* self = static_cast<CDvdNavigator*>(data);
        if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            GstMapInfo map;
            if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
            // A buffer may carry several packs: 4096 bytes are looked at from 0 and from 2048. A
            // tail shorter than a pack is skipped, which keeps the fixed offsets below inside the
            // mapping.
            for (gsize off = 0; off + kBlock <= map.size; off += kBlock) {
                // Bytes 0x26 to 0x29 hold the start code 00 00 01 BF, 0x2A and 0x2B the packet
                // length, and 0x2C the substream number, 0 for PCI. The PCI data follow at 0x2D,
                // leaving 2048 - 45 = 2003 bytes for ReadNavPack.
                const guint8* p = map.data + off;
                // A navigation pack: its first packet is the private stream 2 with the PCI.
                if (p[0x26] != 0 || p[0x27] != 0 || p[0x28] != 1 || p[0x29] != 0xBF || p[0x2C] != 0) continue;
                const NavPackInfo pack = ReadNavPack(p + 0x2D);
                // Both calls take m_mutex themselves, so the probe must not hold it here.
                self->OnNavPack(static_cast<ULONG>(pack.buttons));
                self->QueuePlace(pack.startPts);
            }
            gst_buffer_unmap(buffer, &map);
        } else if (GstEvent* ev = GST_PAD_PROBE_INFO_EVENT(info)) {
            if (GST_EVENT_TYPE(ev) == GST_EVENT_SEGMENT) {
                const GstSegment* segment = nullptr;
                gst_event_parse_segment(ev, &segment);
                std::lock_guard<std::mutex> lock(self->m_mutex);
                // The parsed segment belongs to the event, so it is copied. Pack times are
                // measured against it, and only a time segment can serve for that.
                if (segment && segment->format == GST_FORMAT_TIME) gst_segment_copy_into(segment, &self->m_segment);
            } else if (GST_EVENT_TYPE(ev) == GST_EVENT_FLUSH_STOP) {
                // What was read before a jump is never shown.
                std::lock_guard<std::mutex> lock(self->m_mutex);
                self->m_places.clear();
                // Forgotten as well, so that a jump landing in the same chapter queues its place
                // anew. The empty value has domain 0, which QueuePlace does not queue, so it
                // matches nothing.
                self->m_lastQueued = DvdMachinePlace{};
            }
            const GstStructure* s = gst_event_get_structure(ev);
            if (s && gst_structure_has_name(s, "application/x-gst-dvd")) {
                const gchar* what = gst_structure_get_string(s, "event");
                if (g_strcmp0(what, "dvd-lang-codes") == 0) {
                    self->OnStreamsInfo(s);
                } else if (g_strcmp0(what, "dvd-set-audio-track") == 0 ||
                           g_strcmp0(what, "dvd-set-subpicture-track") == 0) {
                    // The disc's program chooses on each cell; the user's choice stands over it.
                    ev = GST_EVENT_CAST(GST_PAD_PROBE_INFO_DATA(info) = gst_event_make_writable(ev));
                    // Making the event writable may yield a copy, so it was stored back into the
                    // probe info for the change to travel on. Index 8 is the first letter after
                    // "dvd-set-": 'a' for audio, 's' for the sub-picture.
                    self->OnStreamChoice(gst_event_writable_structure(ev), what[8] == 'a');
                    return GST_PAD_PROBE_OK;
                }
                gint button = 0;
                if (g_strcmp0(what, "dvd-spu-highlight") == 0 && gst_structure_get_int(s, "button", &button))
                    self->OnHighlight(static_cast<ULONG>(std::max(button, 0)));
                else if (g_strcmp0(what, "dvd-spu-reset-highlight") == 0)
                    self->OnHighlight(0);
            }
        }
        return GST_PAD_PROBE_OK;
    }

    // Packs two letters into one number, the first in the high byte: "en" becomes 0x656E. Going
    // through guchar keeps a byte above 127 from spreading its sign bit; DvdLanguageName reverses
    // the packing.
    static DWORD LanguageCode(const gchar* code) {
        if (!code || std::strlen(code) != 2) return 0;  // "MENU" and the like name no language
        return static_cast<DWORD>((static_cast<guchar>(code[0]) << 8) | static_cast<guchar>(code[1]));
    }

    // Streaming thread: the streams of the domain or title that starts, from its information file.
    void OnStreamsInfo(const GstStructure* s) {
        // The new lists are filled without m_mutex and moved in at the end, so the disc machine is
        // asked without holding it.
        std::vector<Stream> audio, subpictures;
        DvdMachinePlace place;
        // When no machine is open on the folder the place is unknown, and the lists end up empty
        // just as in a menu.
        const bool inTitle = QueryDvdMachinePlace(m_folder, place) && place.domain == DVD_DOMAIN_Title;
        for (const char* kind : {"audio", "subpicture"}) {
            if (!inTitle) break;  // a menu's streams are the menu's own: nothing to choose
            auto& into = kind[0] == 'a' ? audio : subpictures;
            // Entries are numbered without gaps, so the first missing one ends the list; 32 is the
            // most sub-picture streams a DVD title can have.
            for (int i = 0; i < 32; ++i) {
                char field[40];
                std::snprintf(field, sizeof field, "%s-%d-stream", kind, i);
                gint physical = 0;
                if (!gst_structure_get_int(s, field, &physical)) break;
                std::snprintf(field, sizeof field, "%s-%d-language", kind, i);
                into.push_back({physical, LanguageCode(gst_structure_get_string(s, field))});
            }
        }
        // A title without sub-pictures still gets one placeholder (named "MENU", no language).
        if (subpictures.size() == 1 && subpictures[0].language == 0) subpictures.clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        // A new set of streams (another title set, a menu) ends the user's choice.
        if (audio.size() != m_audio.size()) m_chosenAudio = -1;
        // A choice is kept only while the count stays the same, so its index remains in range:
        // going from two streams to a menu's none drops it. For sub-pictures the on/off decision
        // ends with it.
        if (subpictures.size() != m_subpictures.size()) {
            m_chosenSubpicture = -1;
            m_subpictureChosenState = false;
        }
        m_audio = std::move(audio);
        m_subpictures = std::move(subpictures);
    }

    // Settles one choice event of the disc: a valid choice of the user replaces the stream in the
    // event, otherwise the disc's stands. Either way the outcome becomes the current stream that
    // the getters report.
    void OnStreamChoice(GstStructure* s, bool audio) {
        std::lock_guard<std::mutex> lock(m_mutex);
        gint logical = 0;
        gst_structure_get_int(s, "logical-id", &logical);
        if (audio) {
            // -1 means the user has not chosen. The upper bound is tested as well because the list
            // may have been replaced since.
            if (m_chosenAudio >= 0 && static_cast<std::size_t>(m_chosenAudio) < m_audio.size()) {
                logical = m_chosenAudio;
                gst_structure_set(s, "logical-id", G_TYPE_INT, logical, "physical-id", G_TYPE_INT,
                                  m_audio[static_cast<std::size_t>(logical)].physical, nullptr);
            }
            m_currentAudio = static_cast<ULONG>(std::max(logical, 0));
            return;
        }
        if (m_chosenSubpicture >= 0 && static_cast<std::size_t>(m_chosenSubpicture) < m_subpictures.size()) {
            logical = m_chosenSubpicture;
            gst_structure_set(s, "logical-id", G_TYPE_INT, logical, "physical-id", G_TYPE_INT,
                              m_subpictures[static_cast<std::size_t>(logical)].physical, nullptr);
        }
        // "forced-only" is the reverse of on: with sub-pictures switched off, only the forced ones
        // are drawn. It is overwritten only after the user has decided.
        if (m_subpictureChosenState) gst_structure_set(s, "forced-only", G_TYPE_BOOLEAN, !m_subpictureOn, nullptr);
        // Read back after the possible overwrite, so m_subpictureOn follows either the user or the
        // disc. A missing field counts as FALSE, that is, on.
        gboolean forced = FALSE;
        gst_structure_get_boolean(s, "forced-only", &forced);
        m_subpictureOn = !forced;
        m_currentSubpicture = static_cast<ULONG>(std::max(logical, 0));
    }

    // The caller must hold m_mutex and have checked that m_subpictures is not empty. The returned
    // event belongs to the caller; SendToDemuxer uses it up in every case.
    GstEvent* SubpictureEventLocked() const {
        const Stream& chosen = m_subpictures[static_cast<std::size_t>(std::max(m_chosenSubpicture, 0))];
        GstStructure* s =
            gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING, "dvd-set-subpicture-track", "logical-id",
                              G_TYPE_INT, std::max(m_chosenSubpicture, 0), "physical-id", G_TYPE_INT, chosen.physical,
                              "forced-only", G_TYPE_BOOLEAN, !m_subpictureOn, nullptr);
        return gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM, s);
    }

    /// The demuxer after the source takes stream choices as the source's own events.
    bool SendToDemuxer(GstEvent* ev) {
        // The event goes straight into the demuxer's sink pad, so it does not pass the probe on
        // the source pad and is not rewritten by OnStreamChoice.
        GstRef<GstPad> peer = m_srcPad ? GstRef<GstPad>::Adopt(gst_pad_get_peer(m_srcPad.get())) : GstRef<GstPad>();
        if (!peer) {
            // Sending takes over the event, so the path that never sends must release it.
            gst_event_unref(ev);
            return false;
        }
        return gst_pad_send_event(peer.get(), ev) != FALSE;
    }

    // The count comes from packs and the selection from highlight events, and buttons are told
    // once both are known. A pack with 4 buttons and no highlight tells nothing; highlight 1 then
    // posts (4, 1); a later pack with none posts (0, 0).
    void OnNavPack(ULONG buttons) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_packButtons = buttons;
        if (buttons == 0)
            SetButtonsLocked(0, 0);
        else if (m_highlight != 0)
            SetButtonsLocked(buttons, m_highlight);
    }
    // A highlight of 0 is only recorded. The buttons already told stay until a pack without
    // buttons clears them, so a short reset does not make the menu seem gone.
    void OnHighlight(ULONG button) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_highlight = button;
        if (button != 0 && m_packButtons != 0) SetButtonsLocked(m_packButtons, button);
    }
    void SetButtonsLocked(ULONG buttons, ULONG current) {
        // Packs keep coming while a menu stands still; without this test each would post the same
        // event again.
        if (buttons == m_buttons && current == m_button) return;
        m_buttons = buttons;
        m_button = current;
        PostLocked(EC_DVD_BUTTON_CHANGE, buttons, current);
    }

    void Post(LONG code, LONG_PTR p1, LONG_PTR p2) {
        std::lock_guard<std::mutex> lock(m_mutex);
        PostLocked(code, p1, p2);
    }
    // The caller holds m_mutex, which keeps the graph pointer steady. Outside a graph the event is
    // dropped. Notify runs under the lock as well, so a sink must not call back into a method that
    // locks, such as GetCurrentButton.
    void PostLocked(LONG code, LONG_PTR p1, LONG_PTR p2) {
        if (!m_pGraph) return;
        IMediaEventSink* sink = nullptr;
        if (SUCCEEDED(m_pGraph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
            sink->Notify(code, p1, p2);
            sink->Release();
        }
    }

    void SetDomain(ULONG domain) {
        if (domain == m_domain) return;
        m_domain = domain;
        // Cleared before the event goes out, so a listener no longer sees the old title. It also
        // makes returning from a menu to the same title count as a new title.
        if (domain != DVD_DOMAIN_Title) m_title = m_chapter = 0;
        Post(EC_DVD_DOMAIN_CHANGE, domain, 0);
    }

    // Streaming thread: where the disc machine reads, with the time its picture is due. The
    // source reads a second and more ahead of the picture, so the place waits for the clock.
    void QueuePlace(std::uint32_t startPts) {
        DvdMachinePlace place;
        // Asked before m_mutex is taken, since the query waits for a lock of its own. Domain 0
        // means the machine is at no known place.
        if (!QueryDvdMachinePlace(m_folder, place) || place.domain == 0) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        // One entry is queued per change, not per pack.
        if (place == m_lastQueued) return;
        m_lastQueued = place;
        // From 90 kHz units to nanoseconds: a start of 135000 becomes 1.5 seconds.
        const GstClockTime at = gst_util_uint64_scale(startPts, GST_SECOND, 90000);
        guint64 running = 0;
        // A time before the segment's start returns a negative sign with the distance in running.
        // Setting it to 0 makes such a place due at once.
        if (gst_segment_to_running_time_full(&m_segment, GST_FORMAT_TIME, at, &running) < 0) running = 0;
        m_places.push_back({running, place});
    }

    /// The graph's pipeline (the navigator's bin is inside it).
    GstElement* Pipeline() {
        // Climbs from the bin to the outermost parent; outside a graph the bin itself comes back.
        // The result carries no reference, so callers must not release it.
        GstElement* top = m_bin.get();
        while (GstElement* parent = GST_ELEMENT_CAST(gst_element_get_parent(top))) {
            gst_object_unref(parent);  // the parent outlives the child's membership
            top = parent;
        }
        return top;
    }

    /// The pipeline's running time while it plays; NONE while it is paused or changing state.
    GstClockTime RunningTimeNow() {
        GstElement* top = Pipeline();
        GstState state = GST_STATE_NULL, pending = GST_STATE_VOID_PENDING;
        // A timeout of 0 asks without waiting, so the timer never blocks the graph's thread on a
        // state change in progress.
        if (gst_element_get_state(top, &state, &pending, 0) != GST_STATE_CHANGE_SUCCESS || state != GST_STATE_PLAYING ||
            pending != GST_STATE_VOID_PENDING)
            return GST_CLOCK_TIME_NONE;
        GstClock* clock = gst_element_get_clock(top);
        if (!clock) return GST_CLOCK_TIME_NONE;
        const GstClockTime now = gst_clock_get_time(clock);
        gst_object_unref(clock);
        const GstClockTime base = gst_element_get_base_time(top);
        // A clock at 105 s with a base time of 100 s gives 5 s, the same scale as the queued
        // places. A clock still before the base counts as 0.
        return now > base ? now - base : 0;
    }

    /// Tells the places whose pictures are due at the running time (all with NONE).
    void ReportPlaces(GstClockTime now) {
        for (;;) {
            DvdMachinePlace place;
            {
                // Each place is taken out under the lock but told without it: SetPlace posts
                // through Post, which locks, and may seek, whose flush reaches the probe and locks
                // too. The queue is looked at afresh each round because such a flush can empty it.
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_places.empty()) return;
                // The queue is in running-time order, so the first place not yet due ends the
                // round.
                if (now != GST_CLOCK_TIME_NONE && m_places.front().running > now) return;
                place = m_places.front().place;
                m_places.pop_front();
            }
            SetPlace(place);
        }
    }

    void SetPlace(const DvdMachinePlace& place) {
        // The domain comes first: entering a title posts the domain change before the title, and
        // leaving one resets title and chapter.
        SetDomain(place.domain);
        if (place.domain != DVD_DOMAIN_Title || place.title == 0) return;
        const bool newTitle = place.title != m_title;
        if (newTitle) {
            m_title = place.title;
            Post(EC_DVD_TITLE_CHANGE, place.title, 0);
        }
        // A new title announces its chapter even when the number is unchanged: going from title 1,
        // chapter 3 to title 2, chapter 3 posts both events.
        if (newTitle || place.chapter != m_chapter) {
            m_chapter = place.chapter;
            Post(EC_DVD_CHAPTER_START, place.chapter, 0);
        }
        if (m_pending.title != 0 && m_pending.title == m_title) {
            // Copied and cleared before the seek, so the waiting position is used once and later
            // places of the same title do not repeat it.
            const Pending p = m_pending;
            m_pending = {};
            Seek(p.format, p.value);
        }
    }

    static gboolean OnTimer(gpointer data) {
        auto* self = static_cast<CDvdNavigator*>(data);
        gint64 pos = -1;
        GstState state = GST_STATE_NULL;
        gst_element_get_state(self->m_bin.get(), &state, nullptr, 0);
        // The renderers' position: the time of the picture shown (the source reads ahead).
        if (state >= GST_STATE_PAUSED && gst_element_query_position(self->Pipeline(), GST_FORMAT_TIME, &pos) &&
            pos >= 0) {
            const auto seconds = static_cast<ULONG>(pos / GST_SECOND);
            // The timer runs many times a second, but the time is told once per whole second.
            if (seconds != self->m_lastSecond) {
                self->m_lastSecond = seconds;
                self->Post(EC_DVD_CURRENT_HMSF_TIME, PackHmsf(Hmsf(seconds)), 0);
            }
        }
        // While paused there is no running time, so queued places stay where they are until
        // playback goes on.
        const GstClockTime now = self->RunningTimeNow();
        if (now != GST_CLOCK_TIME_NONE) self->ReportPlaces(now);
        return G_SOURCE_CONTINUE;
    }

    /// A seek inside a title; in another title it waits until the source plays that title
    /// (a position seek right after a title jump would land in the old title). atStart: the
    /// title's own start is the target, so the jump alone will do.
    bool SeekInTitle(ULONG title, GstFormat format, gint64 value, bool atStart) {
        // The newest command wins: a position still waiting from an earlier one is dropped even if
        // this jump fails.
        m_pending = {};
        // Compares with the title on screen. Asked in title 1 for ten minutes into title 3, it
        // jumps to title 3 and keeps {3, time, 600 s}; SetPlace sends that seek when title 3 is
        // shown.
        if (m_domain == DVD_DOMAIN_Title && m_title == title) return Seek(format, value);
        if (!Seek(m_titleFormat, title)) return false;
        if (!atStart) m_pending = {title, format, value};
        return true;
    }

    bool Seek(GstFormat format, gint64 value) {
        if (format == GST_FORMAT_UNDEFINED || !m_srcPad) return false;
        // The flush throws away what was read ahead, so the jump shows quickly; its FLUSH_STOP
        // makes the probe clear the queued places. No stop position is set.
        GstEvent* ev =
            gst_event_new_seek(1.0, format, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, value, GST_SEEK_TYPE_NONE, -1);
        return gst_pad_send_event(m_srcPad.get(), ev) != FALSE;
    }

    bool SendUpstream(GstEvent* ev) {
        if (!m_srcPad) {
            // As in SendToDemuxer, an event that is not sent must be released here, so callers
            // never touch it again.
            gst_event_unref(ev);
            return false;
        }
        return gst_pad_send_event(m_srcPad.get(), ev) != FALSE;
    }

    bool ToPicture(const POINT& point, LONG& x, LONG& y) {
        IFilterGraph* graph = m_pGraph;
        if (!graph) return false;
        IKorvoVideoGeometry* geometry = nullptr;
        // The mapping belongs to the graph, which must offer this interface; without a graph, the
        // interface or a mappable point the mouse commands fail.
        if (FAILED(graph->QueryInterface(IID_IKorvoVideoGeometry, reinterpret_cast<void**>(&geometry)))) return false;
        const BOOL ok = geometry->MapToPicture(point.x, point.y, &x, &y);
        geometry->Release();
        return ok != FALSE;
    }

    DiscInfo m_info;
    std::string m_folder;
    GstElement* m_dvd = nullptr;  // owned by the bin
    GstRef<GstElement> m_src;
    GstRef<GstPad> m_srcPad;
    GstFormat m_titleFormat = GST_FORMAT_UNDEFINED;
    GSource* m_timer = nullptr;
    // The graph's thread only.
    ULONG m_domain = 0;
    ULONG m_title = 0;
    ULONG m_chapter = 0;
    // Starts at a value no real position reaches, so second 0 is told too.
    ULONG m_lastSecond = G_MAXUINT32;
    // A position waiting for its title to be shown; title 0 means nothing waits.
    struct Pending {
        ULONG title = 0;
        GstFormat format = GST_FORMAT_UNDEFINED;
        gint64 value = 0;
    } m_pending;
    // Guards the graph pointer (streaming threads post through it), the buttons and the places.
    std::mutex m_mutex;
    struct QueuedPlace {
        // Pipeline running time in nanoseconds at which the picture of this place is due.
        GstClockTime running;
        DvdMachinePlace place;
    };
    std::deque<QueuedPlace> m_places;  // read, their pictures not yet due; in running-time order
    DvdMachinePlace m_lastQueued;
    GstSegment m_segment{};
    ULONG m_buttons = 0;
    ULONG m_button = 0;
    ULONG m_packButtons = 0;  // of the last pack read
    // An entry's index is the logical stream number used by callers; physical is what the demuxer
    // is given.
    struct Stream {
        gint physical;
        DWORD language;
    };
    std::vector<Stream> m_audio, m_subpictures;  // of the domain or title read
    ULONG m_currentAudio = 0, m_currentSubpicture = 0;
    // What the disc last asked for, or the user's setting once m_subpictureChosenState is true.
    bool m_subpictureOn = false;
    int m_chosenAudio = -1, m_chosenSubpicture = -1;  // the user's, -1 while the disc chooses
    bool m_subpictureChosenState = false;
    ULONG m_highlight = 0;  // the source's selected button, 0 while it shows none
};

}  // namespace

CString DvdLanguageName(DWORD language) {
    if (language == 0) return CString();
    // Undoes LanguageCode: 0x656E gives "en" with its closing zero. A code the tag library does
    // not know yields an empty string.
    const char code[3] = {static_cast<char>(language >> 8), static_cast<char>(language & 0xFF), 0};
    const gchar* name = gst_tag_get_language_name(code);
    return name ? CString::FromUtf8(name) : CString();
}

HRESULT CreateDvdNavigator(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // GStreamer must be initialised before the navigator creates any element.
    KorvoGstInit();
    auto* nav = new CDvdNavigator();
    HRESULT hr = nav->QueryInterface(riid, ppv);
    // Gives up the creator's own reference. After a successful query the caller's reference keeps
    // the object alive; after a failed one this release destroys it.
    nav->Release();
    return hr;
}
