#pragma once
// Topics owned by value, in display order. CTopic holds a CTopicArray of its children, so the
// special members are defined in Topic.h, where CTopic is complete.

#include "platform/core/Array.h"

class CTopic;

class CTopicArray : public CArray<CTopic, const CTopic&> {
public:
    CTopicArray();
    CTopicArray(const CTopicArray& other);
    CTopicArray(CTopicArray&& other) noexcept;
    CTopicArray& operator=(const CTopicArray& other);
    CTopicArray& operator=(CTopicArray&& other) noexcept;
    ~CTopicArray() override;
};

#include "model/Topic.h"
