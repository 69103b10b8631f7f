#pragma once
// A language of the reference list: its name, its code, and whether a station names exactly that code.

#include "radio/NamedCode.h"

class CLanguageCode : public CNamedCode {};

class CLanguageCodeArray : public CNamedCodeArray<CLanguageCode> {};
