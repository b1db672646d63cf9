// The command line's texts, by number from the suite's text table (the
// user's language, as the other programs choose it), converted to UTF-8
// for the terminal. Numbers 750 to 799 are the command line's.
#pragma once

#include <QString>
#include <QStringList>

namespace velmarit::cli {

namespace text {
constexpr int kUsage = 750;            // "Usage: %s COMMAND [ARGUMENTS] [OPTIONS]"
constexpr int kCommandHelp = 751;      // one line per command, in the order of the help
constexpr int kOptionHelp = 752;       // one line per global option
constexpr int kCommands = 753;
constexpr int kOptions = 754;
constexpr int kVoiceStates = 755;      // list
constexpr int kUnknownCommand = 756;
constexpr int kUnknownOption = 757;
constexpr int kMissingValue = 758;
constexpr int kMissingArgument = 759;
constexpr int kNotANumber = 760;
constexpr int kUnknownValue = 761;
constexpr int kTooManyArguments = 762;
constexpr int kTwoOutputForms = 763;
constexpr int kTryHelp = 764;
constexpr int kNoOwner = 765;
constexpr int kNoReply = 766;
constexpr int kCannotReadText = 767;
constexpr int kCardLabels = 768;       // list
constexpr int kConnectionLabels = 769; // list
constexpr int kMessageLabels = 770;    // list
constexpr int kContactLabels = 771;    // list
constexpr int kModemStates = 772;      // list
constexpr int kNetworkTypes = 773;     // list
constexpr int kRuimStates = 774;       // list
constexpr int kOffOn = 775;            // list
constexpr int kConnectionStates = 776; // list
constexpr int kMessageStates = 777;    // list
constexpr int kBoxNames = 778;         // list, in the order of bus::kBoxes
constexpr int kValidities = 779;       // list
constexpr int kCallStates = 780;       // list
constexpr int kCallDirections = 781;   // list
constexpr int kConnected = 782;
constexpr int kDisconnected = 783;
constexpr int kSent = 784;
constexpr int kDeleted = 785;
constexpr int kCopied = 786;
constexpr int kContactAdded = 787;
constexpr int kContactChanged = 788;
constexpr int kContactsDeleted = 789;
constexpr int kContactsCopied = 790;
constexpr int kCalling = 791;
constexpr int kAnswered = 792;
constexpr int kHungUp = 793;
constexpr int kTonesSent = 794;
constexpr int kNoMessages = 795;
constexpr int kNoContacts = 796;
constexpr int kWatchLines = 797;       // list, see Views.cpp
constexpr int kNoYes = 798;            // list
constexpr int kNoMessage = 799;       // "There is no message %s."

// Texts of the dashboard's table the command line shows too.
constexpr int kUnknownName = 119;  // "<unknown>"
constexpr int kStorePc = 139;
constexpr int kStoreRuim = 140;
constexpr int kStoreCard = 221;
constexpr int kStoreEmergency = 281;
constexpr int kFieldName = 141;
constexpr int kFieldMobile = 142;
constexpr int kFieldHome = 143;
constexpr int kFieldOffice = 144;
constexpr int kFieldEmail = 145;
constexpr int kFieldRemark = 335;
constexpr int kPriorityNormal = 185;
constexpr int kPriorityUrgent = 186;
constexpr int kPriorityEmergency = 187;
} // namespace text

// The text of the number in the user's language.
QString Text(int number);
// The n-th entry of a list text (entries separated by "|"); the fallback
// when the list is shorter.
QString ListEntry(int number, int index, const QString &fallback = QString());
// printf's "%s" and "%d" of a text filled in order with the arguments.
QString Fill(const QString &format, const QStringList &arguments);

} // namespace velmarit::cli
