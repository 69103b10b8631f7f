/*
 * Puts a station back to the values a new one starts with.
 */
#include "radio/Station.h"

void CStation::Clear() {
    m_strName.Empty();
    m_strUrl.Empty();
    m_strCountryCode.Empty();
    m_strState.Empty();
    m_strLanguage.Empty();
    m_strTags.Empty();
    m_nVotes = 0;
    m_nClicks = 0;
}
