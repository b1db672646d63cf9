// Numbers and names of the contacts subsystem: its files, the message it
// posts to the main window, store limits and the texts it shows.
#pragma once

#include <cstdint>

namespace carddash::contacts {

// Files.
constexpr const char *kPhonebookFileName = "Phonebook.txt";     // in the user data folder
constexpr const char *kMatchRulesFileName = "PBMatchRules.txt"; // in the program folder

// Store limits.
constexpr int kPCCapacity = 9999;
// What one card entry holds (the entry buffer of the card engine).
constexpr size_t kCardNameMax = 16;
constexpr size_t kCardNumberMax = 32;
// Longest number the R-UIM keeps.
constexpr size_t kRuimNumberMax = 20;
// The most indexes a card storage's range may span: a range from the card
// that is larger (or starts below 0) is no phonebook.
constexpr int64_t kCardRangeMax = 10000;

// Card storage names.
constexpr const char *kStorageDevice = "ME";
constexpr const char *kStorageEmergency = "EN";
constexpr const char *kStorageRuim = "";

// Texts.
constexpr int kTextUnknownName = 119;        // "<未知>"
constexpr int kTextCopying = 132;            // "正在复制..."
constexpr int kTextDeleting = 133;           // "正在删除..."
constexpr int kTextDeleteFailed = 137;       // "删除操作失败!"
constexpr int kTextLocationPC = 139;         // "电脑"
constexpr int kTextLocationRuim = 140;       // "RUIM卡"
constexpr int kTextNewContactCaption = 147;  // "新增电话"
constexpr int kTextFull = 148;               // "空间已满!"
constexpr int kTextWriteCardFailed = 149;    // "写卡失败!"
constexpr int kTextEditContactCaption = 152; // "修改电话"
constexpr int kTextEditing = 153;            // "修改电话..."
constexpr int kTextAdding = 155;             // "新增..."
constexpr int kTextLocationCard = 221;       // "上网卡"
constexpr int kTextCopyFailed = 222;         // "复制操作失败"
constexpr int kTextEditFailed = 223;         // "修改操作失败"
constexpr int kTextOnline = 227;             // "正在上网，请先断开网络再进行操作。"
constexpr int kTextLoadingPhonebook = 251;   // "载入电话本 ......"
constexpr int kTextEmergencyNumbers = 281;   // "紧急号码"
constexpr int kTextPartlyDuplicate = 345;    // "内容项重复，确定要保存吗?"
constexpr int kTextNumberOver32 = 448;       // number too long for the data card
constexpr int kTextLoadingEmergency = 449;   // "载入紧急号码"
constexpr int kTextNumberOver20 = 555;       // number too long for the R-UIM
constexpr int kTextAlreadyExists = 588;      // "记录已经存在"
constexpr int kTextDuplicatesOnce = 589;     // "相同记录只存一条"

} // namespace carddash::contacts
