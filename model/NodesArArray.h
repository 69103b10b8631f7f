#pragma once
// A list of topic paths (kept parallel to a CMediaArray by the favourites view).

#include "model/NodeArray.h"

class CNodesArArray : public CArray<CNodeArray, const CNodeArray&> {};
