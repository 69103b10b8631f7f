// The media-player interface on a session bus of the test's own: every seek, from the slider
// with the mouse, from its keys, and from the bus (SetPosition, Seek), is told as Seeked with
// the position it reached.

#include <gio/gio.h>
#include <wx/slider.h>

#include <string>
#include <vector>

#include "MprisFixture.h"
#include "RealInput.h"
#include "ui/ControlsBar.h"

#include <X11/keysym.h>

#ifdef KORVO_TEST_MEDIA
namespace {

using mpris_test::kPath;
using mpris_test::kPlayer;

class MprisSeek : public mpris_test::MprisShellFixture {
protected:
    MprisSeek() : MprisShellFixture("Films", {{MT_VIDF, "Ball", "ball.mp4"}}) {}
    void SetUp() override {
        MprisShellFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_sub = g_dbus_connection_signal_subscribe(
            m_conn, nullptr, kPlayer, "Seeked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* params, gpointer data) {
                gint64 pos = 0;
                g_variant_get(params, "(x)", &pos);
                static_cast<std::vector<gint64>*>(data)->push_back(pos);
            },
            &m_seeked, nullptr);
        listView->PlayRow(0, FALSE);
        ASSERT_TRUE(PumpUntil([&] { return Frame()->m_player.GetState() == PS_RUNNING; }, 10000));
        ASSERT_TRUE(PumpUntil([&] { return Bar().m_sldProgress->IsEnabled(); }));
        // the player is on the bus once its name is ours
        ASSERT_TRUE(PumpUntil([&] { return Call("org.freedesktop.DBus.Properties.Get", "PlaybackStatus"); }, 10000));
        PumpFor(300);
    }
    void TearDown() override {
        if (m_conn) g_dbus_connection_signal_unsubscribe(m_conn, m_sub);
        MprisShellFixture::TearDown();
    }
    std::string TrackId() {
        if (!Call("org.freedesktop.DBus.Properties.Get", "Metadata")) return {};
        GVariant* boxed = nullptr;
        g_variant_get(m_reply, "(v)", &boxed);
        const char* id = nullptr;
        std::string out;
        if (g_variant_lookup(boxed, "mpris:trackid", "&o", &id)) out = id;
        g_variant_unref(boxed);
        return out;
    }
    LONGLONG DurationUs() const { return Frame()->m_player.GetDuration() / 10; }
    // The next Seeked, near the position expected (microseconds).
    ::testing::AssertionResult SeekedNear(gint64 expectedUs) {
        const std::size_t before = m_told;
        if (!PumpUntil([&] { return m_seeked.size() > before; }, 4000))
            return ::testing::AssertionFailure() << "no Seeked signal";
        m_told = m_seeked.size();
        const gint64 at = m_seeked.back();
        if (std::llabs(at - expectedUs) > 1500000)
            return ::testing::AssertionFailure() << "Seeked to " << at << " us, expected about " << expectedUs;
        return ::testing::AssertionSuccess();
    }
    wxPoint SliderPoint(int permille) const {
        wxSlider* s = Bar().m_sldProgress;
        return s->GetScreenPosition() + wxPoint(s->GetSize().x * permille / 1000, s->GetSize().y / 2);
    }

    guint m_sub = 0;
    std::vector<gint64> m_seeked;
    std::size_t m_told = 0;
};

}  // namespace

TEST_F(MprisSeek, EverySeekIsToldWithThePositionReached) {
    const gint64 duration = DurationUs();
    ASSERT_GT(duration, 60000000);
    // a click into the slider's track
    realinput::Click(SliderPoint(500));
    ASSERT_TRUE(PumpUntil([&] { return !m_seeked.empty(); }, 4000)) << "no Seeked after a click";
    m_told = m_seeked.size();
    const gint64 clicked = m_seeked.back();
    EXPECT_NEAR(static_cast<double>(clicked), duration * 0.5, duration * 0.1);
    ASSERT_TRUE(PumpUntil([&] { return !Bar().m_bDragging && Frame()->m_player.GetState() == PS_RUNNING; }, 3000));
    PumpFor(300);
    // the slider's keys: a line to the right is 50 per mille
    Bar().m_sldProgress->SetFocus();
    Pump();
    m_told = m_seeked.size();
    const int from = Bar().m_nProgressPos;
    realinput::Key(XK_Right);
    EXPECT_TRUE(SeekedNear(duration * (from + 50) / 1000));
    // from the bus: a position in the track, then a step forward from where it plays
    const std::string track = TrackId();
    ASSERT_FALSE(track.empty());
    ASSERT_TRUE(Call("SetPosition", nullptr, g_variant_new("(ox)", track.c_str(), static_cast<gint64>(20000000))));
    EXPECT_TRUE(SeekedNear(20000000));
    ASSERT_TRUE(Call("Seek", nullptr, g_variant_new("(x)", static_cast<gint64>(30000000))));
    EXPECT_TRUE(SeekedNear(50000000));
}
#endif
