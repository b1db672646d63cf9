// The service classes where no engine instance answers for them: a service
// whose instance could not be made, and the last network time that every
// service of the process shares and keeps when a query fails. Linked
// statically, as nothing outside the library can build such a service.
#include "DMService.h"
#include "cardsim_testing/SimCardFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace devservice;

namespace {

class ServiceClasses : public SimCardTest {
protected:
    void TearDown() override
    {
        service.reset();
        SimCardTest::TearDown();
    }
    CDevService &Service()
    {
        service = std::make_unique<CDevService>();
        EXPECT_TRUE(service->Start(port, 115200));
        return *service;
    }

    std::unique_ptr<CDevService> service;
};

bool Equal(const TCDMATime &a, const TCDMATime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

} // namespace

// First in the file: the process-wide last time is still the initial one.
TEST_F(ServiceClasses, LastNetworkTimeIsSharedByTheProcessAndKeptWhenAQueryFails)
{
    CCommonService orphan(nullptr); // a service whose engine instance could not be made
    int res = -1;
    EXPECT_TRUE(Equal(orphan.QueryCDMATime(&res), TCDMATime{2000, 1, 1, 12, 1, 1}));
    EXPECT_EQ(res, kDMResultFailed);

    IDMCommon *common = Service().GetCommonService();
    common->QuerySignalLevel(&res); // captures the card's time
    TCDMATime cardTime = common->QueryCDMATime(&res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(cardTime.year, 2007);
    EXPECT_TRUE(Equal(orphan.QueryCDMATime(&res), cardTime)) << "the last time of any service";
}

TEST(EngineWithoutInstance, EveryOperationFailsWithNeutralAnswers)
{
    CCommonService common(nullptr);
    int res = -1;
    EXPECT_FALSE(common.IsRUIMPresent(&res));
    EXPECT_EQ(res, kDMResultFailed);
    EXPECT_EQ(common.QuerySignalLevel(&res), 0);
    EXPECT_EQ(common.QueryBaud(&res), 0);
    EXPECT_EQ(common.QueryPinCount(&res), 0);
    EXPECT_FALSE(common.IsCallLocked(1, &res));
    EXPECT_EQ(common.SetCallLock(0, true, &res), kDMResultFailed);
    EXPECT_EQ(common.InputPin("1234", nullptr), kDMResultFailed) << "a null res is allowed";

    CATSMSAPI api(nullptr);
    CEmbedSMSBox box(kSMSBoxIncoming, api);
    EXPECT_EQ(box.Load(nullptr, &res), kDMResultFailed);
    EXPECT_FALSE(box.IsLoaded());
    EXPECT_EQ(box.GetCapacity(), 0);
    TSMSItem item;
    EXPECT_EQ(api.ReadSMS(0, &item, 0, &res), kDMResultFailed);
    EXPECT_EQ(item.text, "");

    CATPhonebookAPI pbApi(nullptr);
    CEmbedPhonebook phonebook(kPBStorageRUIM, pbApi);
    EXPECT_EQ(phonebook.Load(nullptr, &res), kDMResultFailed);
    EXPECT_FALSE(phonebook.IsLoaded());
    TPBEntry entry;
    bool exists = true;
    EXPECT_FALSE(phonebook.Add(&entry, &exists));

    CVoiceService voice(nullptr);
    EXPECT_EQ(voice.Call("112", &res), kDMResultFailed);
    EXPECT_EQ(voice.SendDTMF('1', &res), kDMResultFailed);
}
