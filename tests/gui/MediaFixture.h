#pragma once
// The whole program with a topic of the playback tests' media (made at test time by their
// fixture), sound into a fake sink in real time, and that topic shown in the list.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GuiTestSupport.h"
#include "ShellFixture.h"
#include "platform/core/Settings.h"
#include "platform/dshow/FilterGraph.h"
#include "ui/KorvoListView.h"

#ifdef KORVO_TEST_MEDIA
class MediaShellFixture : public ShellFixture {
protected:
    struct Item {
        int type;
        const char* name;
        const char* file;
    };
    MediaShellFixture(const char* topic, std::vector<Item> items) : m_topic(topic), m_items(std::move(items)) {}

    static std::string Media(const char* name) { return std::string(KORVO_TEST_MEDIA) + "/" + name; }

    void FillContents(CKorvoDoc& doc) override {
        for (const Item& item : m_items)
            doc.m_Contents.AddMediaItemByNames(MakeItem(item.type, item.name, Media(item.file).c_str(), {m_topic}),
                                               FALSE);
    }
    void SetUp() override {
        if (!std::filesystem::exists(Media(".complete"))) GTEST_SKIP() << "test media missing";
        CKorvoSettings::Instance().Set(kAudioSinkKey, CString("fakesink sync=true"));
        ShellFixture::SetUp();
        CNodeArray path;
        path.Add(CNodeItem(CString::FromUtf8(m_topic), 0));
        ASSERT_TRUE(Doc()->ShowTopic(path));
        listView = dynamic_cast<CKorvoListView*>(CWnd::FromHandle(app->m_hwndListView));
        ASSERT_NE(listView, nullptr);
    }

    CKorvoListView* listView = nullptr;

private:
    const char* m_topic;
    std::vector<Item> m_items;
};
#endif
