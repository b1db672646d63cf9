// The template file and the template list.
#include "card/SMSTemplates.h"

#include "card/SMSNames.h"
#include "platform/UserFiles.h"

namespace carddash {

std::string FormatTemplates(const std::vector<std::string> &templates)
{
    std::string text;
    for (const std::string &t : templates)
        text += kTemplateStartTag + t + kTemplateEndTag + "\n";
    // Text mode: every LF reaches the file as CR LF.
    std::string out;
    out.reserve(text.size() + templates.size() * 2);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> ParseTemplates(std::string_view bytes, bool *complete)
{
    std::string content;
    bytes = platform::WithoutByteOrderMark(bytes);
    content.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        content += bytes[i];
    }
    const std::string_view start = kTemplateStartTag, end = kTemplateEndTag;
    std::vector<std::string> templates;
    bool whole = true;
    // Between the templates only line breaks and blanks belong.
    const auto onlyBlanks = [&](size_t from, size_t to) { return content.find_first_not_of(" \t\r\n", from) >= to; };
    size_t pos = 0;
    for (;;) {
        size_t open = content.find(start, pos);
        if (open == std::string::npos) {
            whole = whole && onlyBlanks(pos, content.size());
            break;
        }
        whole = whole && onlyBlanks(pos, open);
        size_t textStart = open + start.size();
        size_t close = content.find(end, textStart);
        if (close == std::string::npos) {
            whole = false;
            break;
        }
        templates.push_back(content.substr(textStart, close - textStart));
        pos = close + end.size();
    }
    if (complete) *complete = whole;
    return templates;
}

CSMSTemplates::CSMSTemplates(const std::string &folder)
{
    m_path = folder;
    if (!m_path.empty() && m_path.back() != '/') m_path += '/';
    m_path += kTemplatesFileName;
}

bool CSMSTemplates::Load()
{
    m_templates.clear();
    std::string bytes;
    const platform::FileRead read = platform::LoadUserFile(m_path, bytes);
    bool complete = true;
    m_templates = ParseTemplates(bytes, &complete);
    if (read == platform::FileRead::Read && !complete) platform::KeepDamagedFile(m_path, bytes);
    // A missing file (or one moved aside) is created, empty or with what
    // could be read of it.
    if (read != platform::FileRead::Read) Save();
    return read != platform::FileRead::Unreadable;
}

bool CSMSTemplates::Save()
{
    m_unsaved = !platform::SaveUserFile(m_path, FormatTemplates(m_templates), kTemplatesFileMode);
    return !m_unsaved;
}

bool CSMSTemplates::Add(const std::string &text)
{
    if (text.empty()) return false;
    m_templates.push_back(text);
    return Save();
}

bool CSMSTemplates::Replace(size_t position, const std::string &text)
{
    if (text.empty() || position >= m_templates.size()) return false;
    m_templates[position] = text;
    return Save();
}

void CSMSTemplates::Remove(size_t position)
{
    if (position < m_templates.size()) m_templates.erase(m_templates.begin() + static_cast<long>(position));
}

} // namespace carddash
