// How one message is deleted from a box: from the PC (the record goes), or
// from the card (the card deletes its storage index, then the record goes).
#pragma once

#include "card/SMSBox.h"

#include <string>

namespace carddash {

class CCardMessages;

class DeleteSMS {
public:
    virtual ~DeleteSMS() = default;
    // True when the message of this key (TSMSRecord::key) is gone, or the
    // box no longer held it.
    virtual bool Delete(uint64_t key) = 0;
};

class DeleteSMS_PC : public DeleteSMS {
public:
    explicit DeleteSMS_PC(CSMSBox &box) : m_box(box) {}
    bool Delete(uint64_t key) override;

private:
    CSMSBox &m_box;
};

class DeleteSMS_Embed : public DeleteSMS {
public:
    DeleteSMS_Embed(CCardMessages &session, CSMSBox &box, std::string storage)
        : m_session(session), m_box(box), m_storage(std::move(storage))
    {
    }
    // Deletes the record's card index ("busy" answers are asked again after
    // 1000 ms, 5 attempts in all); the record goes only when the card
    // answered success.
    bool Delete(uint64_t key) override;

private:
    CCardMessages &m_session;
    CSMSBox &m_box;
    std::string m_storage;
};

class DeleteSMS_MT : public DeleteSMS_Embed {
public:
    DeleteSMS_MT(CCardMessages &session, CSMSBox &box) : DeleteSMS_Embed(session, box, "MT") {}
};

class DeleteSMS_VM : public DeleteSMS_Embed {
public:
    DeleteSMS_VM(CCardMessages &session, CSMSBox &box) : DeleteSMS_Embed(session, box, "VM") {}
};

class DeleteSMS_MO : public DeleteSMS_Embed {
public:
    DeleteSMS_MO(CCardMessages &session, CSMSBox &box) : DeleteSMS_Embed(session, box, "MO") {}
};

} // namespace carddash
