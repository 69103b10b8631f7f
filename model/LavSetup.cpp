/*
 * Both directions must list the fields in the same order, because the archive holds bare values
 * without names.
 */
#include "model/LavSetup.h"

void CLavSetup::Write(CArchive& ar) const { ar << m_bWma2 << m_bWmaPro << m_bWmaLossless << m_bStereo; }

void CLavSetup::Read(CArchive& ar) { ar >> m_bWma2 >> m_bWmaPro >> m_bWmaLossless >> m_bStereo; }
