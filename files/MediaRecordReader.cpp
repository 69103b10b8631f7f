/*
 * Reads records as a two-step state machine: a code line chooses what the next line means, and
 * that value line goes into the pending item and returns the state to code. The code "0" closes
 * one record and opens the next, and Finish closes the last.
 */
#include "files/MediaRecordReader.h"

// Only a reference to the table is kept, so the table must outlive the reader.
CMediaRecordReader::CMediaRecordReader(const CTopicStrAliasAr& aliases) : m_Aliases(aliases) {}

void CMediaRecordReader::AddLine(const CString& line) {
    if (line.IsEmpty() || line.Left(2) == u"//") return;  // comment, wherever it stands
    switch (m_nExpect) {
        case Expect::code:
            if (line == u"0") {
                if (m_Pending.IsValid()) m_Items.Add(m_Pending);
                m_Pending.Reset();
                m_nExpect = Expect::type;
            } else if (line == u"6") {
                m_nExpect = Expect::topics;
            } else if (line == u"7") {
                m_nExpect = Expect::favorite;
            } else if (line == u"10") {
                m_nExpect = Expect::name;
            } else if (line == u"11") {
                m_nExpect = Expect::url;
            }
            // An unknown code leaves the state at code, so the line after it is tried as a code
            // too.
            return;
        case Expect::type: {
            // An unknown code (or "NONE") is passed over: the next line is tried as the type.
            int type = CMediaItem::TypeFromCode(line);
            // Returns without leaving the type state.
            if (type == MT_NONE) return;
            m_Pending.m_nType = type;
            break;
        }
        case Expect::topics: m_Pending.SetTopicNamesFromText(line, &m_Aliases); break;
        case Expect::favorite: {
            CString value = line;
            value.MakeLower();
            // Other values, such as "no", leave the flag untouched.
            if (value == u"yes" || value == u"1") m_Pending.m_bFavorite = 1;
            break;
        }
        case Expect::name: m_Pending.m_strName = line; break;
        case Expect::url: m_Pending.m_strUrl = line; break;
    }
    m_nExpect = Expect::code;
}

void CMediaRecordReader::Finish() {
    if (m_Pending.IsValid()) m_Items.Add(m_Pending);
    m_Pending.Reset();
    m_nExpect = Expect::code;
}
