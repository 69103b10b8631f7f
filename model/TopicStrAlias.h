#pragma once
// One topic alias: the name the program shows and the name that stands for it in files.

#include "platform/core/String.h"

struct TOPIC_STR_ALIAS {
    CString strTopic;  // the topic name as shown and kept
    CString strAlias;  // the name written to files
};
