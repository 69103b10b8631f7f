// TopicAlias.txt on arbitrary bytes: no crash, and each alias read translates both ways.

#include "model/TopicStrAliasAr.h"
#include "platform/core/Paths.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace korvo_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SilenceMessageBoxes();
    CString input = WriteInput("aliases", data, size);
    const CString folder = input + u".d";
    korvo_test::fs::create_directories(folder.ToUtf8());
    korvo_test::WriteFile(korvo_test::fs::path(folder.ToUtf8()) / "TopicAlias.txt",
                          std::string(reinterpret_cast<const char*>(data), size));
    CTopicStrAliasAr aliases;
    aliases.LoadTopicAliases(folder);
    for (const TOPIC_STR_ALIAS& record : aliases) {
        // the first record of a name answers for it, in both directions
        Check(aliases.FindAliasOfTopic(record.strTopic) != nullptr, "a topic read has no alias");
        CString topic = record.strAlias;
        Check(aliases.ReplaceAliasWithTopic(topic), "an alias read does not translate");
    }
    return 0;
}
