// Names and numbers of the messaging subsystem: card storages and their
// service codes, files, the main window's messages, text numbers and the
// waits the card needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace carddash {

// Card storages ("MT" received, "MO" stored outgoing, "VM" voice mail) and
// the box types ISMSAPI::SelectStorage takes for them.
constexpr const char *kStorageInbox = "MT";
constexpr const char *kStorageOutbox = "MO";
constexpr const char *kStorageVoiceMail = "VM";
constexpr int kStorageCodeInbox = 0;
constexpr int kStorageCodeOutbox = 1;
constexpr int kStorageCodeVoiceMail = 4;

// Files of the PC boxes and of the templates, in the user data folder.
constexpr const char *kPCInboxFileName = "SMSRecv.txt";
constexpr const char *kPCOutboxFileName = "SMSSend.txt";
constexpr const char *kTemplatesFileName = "SMSTemplates.txt";
// The card messages the user has not opened (UnreadMarks.h).
constexpr const char *kUnreadMarksFileName = "SMSUnread.txt";

// Capacity of a box until it is told the card's.
constexpr int kDefaultBoxCapacity = 9999;

// Record states.
constexpr int kSMSRead = 0;
constexpr int kSMSUnread = 1;
constexpr int kSMSSent = 2;
constexpr int kSMSUnsent = 3;

// Text numbers.
constexpr int kTextUnknownName = 119;       // "<未知>"
constexpr int kTextSending = 120;           // "正在发送短信..."
constexpr int kTextStorageFull = 121;       // "短消息存储空间已满!"
constexpr int kTextDeleting = 133;          // "正在删除..."
constexpr int kTextReading = 134;           // "正在读取..."
constexpr int kTextDeleteFailed = 137;      // "删除操作失败!"
constexpr int kTextNoRecipients = 138;      // "请选择收件人!"
constexpr int kTextPriorityNormal = 185;    // "一般"
constexpr int kTextPriorityUrgent = 186;    // "紧急"
constexpr int kTextPriorityEmergency = 187; // "加急"
constexpr int kTextReadingMessage = 198;    // "读短信"
constexpr int kTextSendSummary = 208;       // sent and not-sent counts
constexpr int kTextSendSucceeded = 209;     // "发送短信成功！"
constexpr int kTextNewMessage = 225;        // "你有新的信息"
constexpr int kTextOnline = 227;            // "正在上网，请先断开网络再进行操作。"
constexpr int kTextSplitQuestion = 274;     // the text is too long: split it?
constexpr int kTextVoiceMessage = 279;      // "收到语音短信"
constexpr int kTextPriority = 340;          // "优先级"
constexpr int kTextDeleteAll = 346;         // "确实要删除所有记录吗?"
constexpr int kTextTemplateEmpty = 458;     // "请输入内容"
constexpr int kTextLoadFailed = 556;        // "加载失败，请稍后再试"
constexpr int kTextMessageRefused = 655;    // the text or a number holds what the card cannot be sent
constexpr int kTextNewVoiceMail = 558;      // "New Voice Mail"
constexpr int kTextMessageSent = 660;       // "the message was sent" (the notice after a send)
constexpr int kTextSentToOne = 661;         // "%s": the recipient
constexpr int kTextSentToMany = 662;        // "%d": the number of recipients
constexpr int kTextSendingTo = 663;         // "%s (%d of %d)": recipient, its position, recipients
constexpr int kTextSendingPart = 664;       // ", part %d of %d"
constexpr int kTextUnsentKept = 665;        // what did not go waits in the PC outbox, unsent

// Message length limits by text class (carddash/AnsiText.h).
constexpr int kLimitDoubleByte = 70;
constexpr int kLimitEightBit = 140;
constexpr int kLimitSevenBit = 160;
// Longest name shown in the sending progress, in bytes, before "...".
constexpr size_t kSendingNameBytes = 13;

// Waits the card needs, in milliseconds.
constexpr uint32_t kAfterSelectStorageMs = 200;
constexpr uint32_t kBetweenInboxReadsMs = 100;
constexpr uint32_t kBeforeThreeStorageLoadMs = 5000;
constexpr uint32_t kBusyRetryMs = 1000;
constexpr int kBusyAttempts = 5;            // reads, deletes, marking read
constexpr int kStorageQueryBusyRetries = 5; // further storage queries after a busy answer
constexpr uint32_t kBeforeSendingMs = 500;
constexpr uint32_t kSendRetryMs = 500;
constexpr uint32_t kSendGiveUpMs = 1000;
constexpr uint32_t kAfterSentMs = 1000;
constexpr uint32_t kBetweenSendsMs = 5000;
// Capacity and used count assumed for the outbox before its query.
constexpr int kOutboxDefaultCapacity = 30;

// The service's busy answers: storage queries report 4, reads and deletes 2.
constexpr int kStorageQueryBusy = 4;
constexpr int kCardBusy = 2;

} // namespace carddash
