// The dial-up errors' texts by number, in the text table.
#include "card/DialUpErrors.h"

#include "card/TextTable.h"
#include "platform/Ras.h"

#include <algorithm>
#include <iterator>

namespace carddash {
namespace {

// Pairs a dial-up error number with the number of its text in the text table. The table is
// searched from the start, so if an error number appeared twice, its first entry would win.
struct ErrorText {
    uint32_t error;
    int text;
};
// Texts 680 to 717, in the order of the error numbers.
constexpr ErrorText kErrorTexts[] = {
    {601, 680},
    {platform::kRasErrorPortAlreadyOpen, 681},
    {platform::kRasErrorWrongInfo, 682},
    {606, 683},
    {platform::kRasErrorDeviceDoesNotExist, 684},
    {615, 685},
    {617, 686},
    {618, 687},
    {619, 688},
    {platform::kRasErrorCannotFindEntry, 689},
    {platform::kRasErrorCannotWritePhonebook, 690},
    {628, 691},
    {platform::kRasErrorRemoteDisconnection, 692},
    {platform::kRasErrorHardwareFailure, 693},
    {platform::kRasErrorUserDisconnection, 694},
    {platform::kRasErrorPortNotAvailable, 695},
    {platform::kRasErrorUnknown, 696},
    {638, 697},
    {platform::kRasErrorFromDevice, 698},
    {platform::kRasErrorUnrecognizedResponse, 699},
    {668, 700},
    {platform::kRasErrorLineBusy, 701},
    {platform::kRasErrorNoAnswer, 702},
    {platform::kRasErrorNoCarrier, 703},
    {platform::kRasErrorNoDialtone, 704},
    {platform::kRasErrorAuthenticationFailure, 705},
    {platform::kRasErrorPortOrDevice, 706},
    {platform::kRasErrorPppTimeout, 707},
    {platform::kRasErrorNoPppProtocols, 708},
    {platform::kRasErrorPppLcpTerminated, 709},
    {platform::kRasErrorPppdMissing, 710},
    {platform::kRasErrorNotInDipGroup, 711},
    {platform::kRasErrorNoKernelPpp, 712},
    {platform::kRasErrorEntryNotSetUp, 713},
    {platform::kRasErrorCardRulesMissing, 714},
    {platform::kRasErrorPortHeldByModemManager, 715},
    {platform::kRasErrorBadPhoneNumber, 716},
    {platform::kRasErrorBadAddress, 717},
};

} // namespace

// Looks the error up by a linear search and returns 0 when the error has no entry. Table texts
// start at 680, so 0 cannot be taken for a real text. For example, kRasErrorPortAlreadyOpen gives
// 681, and an error that is not listed gives 0.
int DialUpErrorTextNumber(uint32_t error)
{
    const auto *found = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts),
                                     [error](const ErrorText &e) { return e.error == error; });
    return found == std::end(kErrorTexts) ? 0 : found->text;
}

std::string DialUpErrorText(uint32_t error)
{
    const int number = DialUpErrorTextNumber(error);
    // Falls back to the platform's own text in two cases: the error has no entry, or the loaded
    // text table lacks that number. Either way the caller still gets a message.
    if (number != 0 && TextTable().Has(number)) return GetText(number);
    return platform::RasErrorText(error);
}

} // namespace carddash
