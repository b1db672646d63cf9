// CInfoParser: the one-line information parser shared by the command
// families. It splits the line and, when the attached command is of the
// class it serves, lets the command take its fields from the line.
#pragma once

#include "ATParser.h"
#include "ATTokenizer.h"

#include <cstring>
#include <mutex>

namespace modemkit {

// Command classes served by a CInfoParser implement
//   void TakeAnswer(const CATTokenizer &fields);
// called with the command's field lock held.
template <class Command, bool CompletesOnLine = false> class CInfoParser : public CSimpleParser {
public:
    CInfoParser(const char *key, CATLineBuffer &buffer) : CSimpleParser(key, buffer) {}

protected:
    void OnLine() override
    {
        CATTokenizer fields;
        fields.Split(m_buffer.Text(), std::strlen(m_buffer.Text()));
        platform::CSLock guard(m_lock);
        Command *command = AttachedAs<Command>();
        if (!command) return;
        {
            std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
            command->TakeAnswer(fields);
        }
        if (CompletesOnLine) command->Complete(kResultOk);
    }
};

} // namespace modemkit
