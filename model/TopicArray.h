#pragma once
// Topics owned by value, in display order.

#include "platform/core/Array.h"

class CTopic;

class CTopicArray : public CArray<CTopic, const CTopic&> {};

#include "model/Topic.h"
