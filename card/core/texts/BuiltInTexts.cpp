// The 382 built-in texts of the dashboard. Texts marked "our wording" are
// not quoted anywhere the dashboard's behaviour is defined; they say what
// their number is used for. The others are the product's own words.
#include "card/BuiltInTexts.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <iterator>

namespace carddash {
namespace {

// clang-format off
const TBuiltInText kBuiltInTexts[] = {
    {101, "关于CardDash(&A)..."},
    {102, "没有检测到PCMCIA卡，程序退出"},
    {103, "CardDash"}, // our wording
    {104, "CDMA 1X 无线上网卡"}, // our wording
    {105, "正在检测设备，请稍候......"}, // our wording
    {106, "是否断开网络连接？"},
    {107, "连接"}, // our wording
    {108, "断开"}, // our wording
    {109, "已连接"}, // our wording
    {110, "请输入电话号码:"},
    {111, "通话中..."},
    {112, "新来电"},
    {113, "正在发起呼叫"},
    {114, "呼叫失败"},
    {115, "未接来电"},
    {116, "通话结束"},
    {117, "正在接听..."}, // our wording
    {118, "对方已挂断"}, // our wording
    {119, "<未知>"},
    {120, "正在发送短信..."},
    {121, "短消息存储空间已满!"},
    {122, "短信发送失败!"}, // our wording
    {123, "正在打开端口..."}, // our wording
    {124, "端口已打开"}, // our wording
    {125, "正在连接设备..."}, // our wording
    {126, "设备已连接"}, // our wording
    {127, "正在验证用户名和密码..."}, // our wording
    {128, "已通过验证"}, // our wording
    {129, "已连接到网络"}, // our wording
    {130, "连接失败"}, // our wording
    {131, "正在断开网络连接....\r\n"},
    {132, "正在复制..."},
    {133, "正在删除..."},
    {134, "正在读取..."}, // our wording
    {135, "正在保存..."}, // our wording
    {136, "修改PIN码失败"},
    {137, "删除操作失败!"},
    {138, "请选择收件人!"},
    {139, "电脑"},
    {140, "RUIM卡"},
    {141, "姓名"},
    {142, "手机号码"},
    {143, "家庭电话"},
    {144, "办公电话"},
    {145, "电子邮件"},
    {146, "联系人"}, // our wording
    {147, "新增电话"},
    {148, "空间已满!"},
    {149, "写卡失败!"},
    {150, "正在读取电话本..."}, // our wording
    {151, "读卡失败!"}, // our wording
    {152, "修改电话"},
    {153, "修改电话..."},
    {154, "删除电话..."}, // our wording
    {155, "新增..."},
    {156, "复制到电脑"}, // our wording
    {157, "复制到上网卡"}, // our wording
    {158, "上网记录"},
    {159, "按月统计"},
    {160, "日期"},
    {161, "时间"},
    {162, "时长"},
    {163, "流量(KB)"},
    {164, "请先选择记录!"},
    {165, "合计"}, // our wording
    {166, "已拨电话"},
    {167, "已接来电"},
    {168, "未接来电"},
    {169, "通话统计"},
    {170, "电话号码"},
    {171, "日期/时间"},
    {172, "类别"},
    {173, "收件箱"},
    {174, "发件箱"},
    {175, "电脑"},
    {176, "内容"},
    {177, "状态"}, // our wording
    {178, "类型"}, // our wording
    {179, "发送者"},
    {180, "接收者"},
    {181, "发送时间"}, // our wording
    {182, "接收时间"}, // our wording
    {183, "未读"}, // our wording
    {184, "已读"}, // our wording
    {185, "一般"},
    {186, "紧急"},
    {187, "加急"},
    {188, "一天"},
    {189, "一周"},
    {190, "两天"},
    {191, "一月"},
    {192, "编辑接收者"},
    {193, "增加接收者"},
    {194, "连接/断开网络"}, // our wording
    {195, "语音通话"}, // our wording
    {196, "通话记录"}, // our wording
    {197, "写短信"}, // our wording
    {198, "读短信"},
    {199, "通讯录"},
    {200, "设置"},
    {201, "用户信息"},
    {202, "帮助"}, // our wording
    {203, "关闭"},
    {204, "最小化"},
    {205, "不能打开串口"},
    {206, "信号"}, // our wording
    {208, "部分短信发送失败!"}, // our wording
    {209, "发送短信成功！"},
    {210, "请稍候..."}, // our wording
    {211, "未连接网络"},
    {212, "正连接到网络..."},
    {213, "连接到互联网"},
    {214, "开始时间"},
    {215, "连接时间"},
    {216, "数据流量"}, // our wording
    {217, "发送"},
    {218, "接收"},
    {219, "发送速率"}, // our wording
    {220, "接收速率"}, // our wording
    {221, "上网卡"},
    {222, "复制操作失败"},
    {223, "修改操作失败"},
    {224, "还原"},
    {225, "你有新的信息"},
    {226, "你有新的语音信箱信息"}, // our wording
    {227, "正在上网，请先断开网络再进行操作。"},
    {228, "正在初始化......"}, // our wording
    {229, "检测硬件CDMA 1X ......"},
    {230, "已检测到CDMA 1X硬件"}, // our wording
    {231, "检测串口......"}, // our wording
    {232, "串口检测完成"}, // our wording
    {233, "装载系统信息......"},
    {234, "系统信息装载完成"}, // our wording
    {235, "Velmar High Speed Data Card检测不到PCMCIA模块\n请重新插入一次"},
    {236, "正在查找Modem......"}, // our wording
    {237, "已找到Modem"}, // our wording
    {238, "检测UIM卡......"}, // our wording
    {239, "检测信号强度 ......"},
    {240, "信号强度检测完成"}, // our wording
    {241, "初始化完成"}, // our wording
    {242, "正在启动......"}, // our wording
    {243, "没有找到需要的Modem"},
    {244, "正在打开串口......"}, // our wording
    {245, "不能打开串口"},
    {246, "设备没有响应"}, // our wording
    {247, "无服务"}, // our wording
    {248, "信号强度"}, // our wording
    {249, "网络类型"}, // our wording
    {250, "正在搜索网络......"}, // our wording
    {251, "载入电话本 ......"},
    {252, "网络连接已经断开"},
    {253, "网络正在使用中，确定要退出吗？"},
    {254, "正在通话中，是否结束通话?"},
    {255, "断开连接"},
    {256, "连接失败，请稍后再试"}, // our wording
    {257, "用户名或密码错误"}, // our wording
    {258, "拨号失败"}, // our wording
    {259, "没有拨号音"}, // our wording
    {260, "线路忙"}, // our wording
    {261, "收到验证通知..."}, // our wording
    {262, "正在网络上注册您的计算机..."}, // our wording
    {263, "验证已确认"}, // our wording
    {264, "正在重新验证..."}, // our wording
    {265, "正在登录到网络..."}, // our wording
    {266, "通话时长"}, // our wording
    {267, "通话记录已满"}, // our wording
    {268, "呼叫类型"}, // our wording
    {269, "总通话时间"},
    {270, "呼出时间"},
    {271, "呼入时间"},
    {272, "上次呼叫"},
    {273, "正在通话，请先断开再进行操作。"},
    {274, "短信息超过长度限制，中文最长为75个字符，\n英文为160个字符。你想分成多条信息发送吗？\n是    : 分段发送\n否    : 截断成最大发送长度一次发送\n"},
    {275, "请输入短信内容"}, // our wording
    {276, "电话号码不能为空"},
    {277, "短信发送失败"}, // our wording
    {278, "短信已保存"}, // our wording
    {279, "收到语音短信"},
    {280, "普通号码"},
    {281, "紧急号码"},
    {282, "设置..."},
    {283, "锁码..."},
    {284, "解除锁码..."},
    {285, "密码错误"},
    {286, "密码不匹配"},
    {287, "锁定状态只允许呼叫紧急号码"},
    {288, "PIN码"}, // our wording
    {289, "PUK码"}, // our wording
    {290, "请输入"}, // our wording
    {291, "是"}, // our wording
    {292, "否"}, // our wording
    {293, "提示"}, // our wording
    {294, "确定"},
    {295, "取消"},
    {296, "上一条"}, // our wording
    {297, "下一条"}, // our wording
    {298, "全选"}, // our wording
    {299, "打开"}, // our wording
    {300, "另存为"}, // our wording
    {301, "短信"},
    {302, "保存"},
    {303, "呼叫"},
    {304, "回复"},
    {305, "转发"},
    {306, "存号"},
    {307, "锁码"},
    {308, "新密码"},
    {309, "重复密码"},
    {310, "全部锁定"},
    {311, "锁定语音业务"},
    {312, "立即生效"},
    {313, "锁定方式"}, // our wording
    {314, "生效时间"}, // our wording
    {315, "锁码已设置"}, // our wording
    {316, "锁码已解除"}, // our wording
    {317, "锁码已更改"}, // our wording
    {318, "请输入4位密码"}, // our wording
    {319, "网络连接"},
    {320, "拨号信息"},
    {321, "用户名:"},
    {322, "密码:"},
    {323, "电话号码:"},
    {324, "使用DNS服务器"},
    {325, "主DNS:"},
    {326, "副DNS:"},
    {327, "请输入密码"},
    {328, "新建"},
    {329, "修改"},
    {330, "删除"},
    {331, "清空"},
    {332, "复制"},
    {333, "全部复制"},
    {334, "选择电话本"},
    {335, "备注"},
    {336, "选择电话号码"},
    {337, "音量:"},
    {338, "低"},
    {339, "高"},
    {340, "优先级"},
    {341, "保存期"},
    {342, "选择"},
    {343, "选择收件人"},
    {344, "帮助"},
    {345, "内容项重复，确定要保存吗?"},
    {346, "确实要删除所有记录吗?"},
    {347, "启动时自动连接"},
    {348, "断线时自动重新连接"},
    {349, "密码太短,必须为4位"},
    {350, "正在重新连接"},
    {351, "请输入PIN码：(剩余%d次)"},
    {352, "请输入PUK 码："},
    {353, "新建PIN码："},
    {354, "确认PIN码："},
    {355, "PIN码已被锁定，请输入PUK码"}, // our wording
    {356, "PUK码："}, // our wording
    {357, "密码错误，还有%d次机会"},
    {358, "PUK码错误,UIM卡已被锁定"}, // our wording
    {359, "PIN码错误,PIN码已被锁定"},
    {360, "解锁失败"}, // our wording
    {361, "解锁成功，PIN码已保存"},
    {362, "新PIN码："}, // our wording
    {363, "当前PIN码："},
    {365, "呼叫等待"}, // our wording
    {366, "三方通话"}, // our wording
    {367, "呼叫转移"},
    {368, "快速拨号后自动打开URL:"},
    {369, "按时间统计"},
    {370, "开始时间"},
    {371, "结束时间"},
    {372, "总时长"}, // our wording
    {373, "总流量"}, // our wording
    {374, "开始时间不能晚于结束时间"}, // our wording
    {375, "月份"}, // our wording
    {376, "次数"}, // our wording
    {377, "下次启动时生效"},
    {378, "名字不能为空"},
    {379, "切换通话"},
    {381, "断开第三方"},
    {383, "呼叫第三方"},
    {384, "开始三方通话"},
    {385, "更改锁码..."},
    {386, "锁码已生效"}, // our wording
    {400, "拨号盘"}, // our wording
    {401, "清除"}, // our wording
    {402, "呼出/接听"},
    {403, "取消"},
    {404, "挂断"},
    {405, "重拨"},
    {406, "确定删除吗?"},
    {407, "以后不再显示本对话框"},
    {408, "恢复"},
    {409, "已发送"}, // our wording
    {410, "未发送"}, // our wording
    {411, "草稿"}, // our wording
    {412, "全部标记为已读"}, // our wording
    {413, "移动到电脑"}, // our wording
    {414, "复制到电脑"}, // our wording
    {415, "短信中心号码"}, // our wording
    {416, "有效期"}, // our wording
    {417, "发送报告"}, // our wording
    {418, "短信设置"}, // our wording
    {419, "保存到电脑"}, // our wording
    {420, "保存到上网卡"}, // our wording
    {431, "运营商"}, // our wording
    {432, "漫游"}, // our wording
    {433, "无网络服务"}, // our wording
    {434, "软件版本"}, // our wording
    {440, "查找结果"}, // our wording
    {441, "查找"},
    {442, "连接"},
    {443, "使用静态IP(需要系统支持)"},
    {444, "IP 地址:"},
    {445, "IP地址无效"}, // our wording
    {446, "请先读取短信记录"},
    {447, "无UIM卡只能拨打紧急号码"},
    {448, "记录的号码长度超过32位，不能保存在卡上"},
    {449, "载入紧急号码"},
    {450, "提示"}, // our wording
    {451, "是否提示短信发送成功"},
    {458, "请输入内容"},
    {459, "请在通话结束后再进行相关操作"},
    {500, "版本"}, // our wording
    {501, "版权所有 (C) Velmar"}, // our wording
    {502, "型号"}, // our wording
    {550, "短语"}, // our wording
    {551, "选择短语"},
    {552, "短信模版"},
    {553, "确定要删除该短语吗?"}, // our wording
    {554, "麦克静音"},
    {555, "记录的号码长度超过20位，不能保存在UIM卡上"},
    {556, "加载失败，请稍后再试"},
    {557, "Accept CallWaiting"},
    {558, "New Voice Mail"},
    {559, "Voice mail"},
    {560, "Please remove the UIM card and try it again."},
    {561, "Orlinq USB Modem Dialer"},
    {569, "应用"},
    {570, "PIN码"},
    {571, "密码太短，不能少于4位"},
    {572, "解锁"},
    {573, "UIM卡失效，请更换新的UIM卡重新再试."},
    {574, "PUK或PIN码输入不能为空"},
    {575, "两次输入的PIN码不相同，请重新输入."},
    {576, "PUK码已被锁定"}, // our wording
    {577, "修改PIN码"},
    {578, "启用PIN码"},
    {579, "禁用PIN码"},
    {580, "PIN码已启用"},
    {581, "PIN码已禁用"},
    {582, "禁用PIN码失败,还剩%d次机会"},
    {583, "启用PIN码失败,还剩%d次机会"},
    {584, "PIN码已保存"},
    {585, "( 剩余%d次 )"},
    {586, "网络连接已断开"},
    {587, "语音通话已断开"},
    {588, "记录已经存在"},
    {589, "相同记录只存一条"},
    {590, "保存失败"}, // our wording
    {591, "文件读取失败"}, // our wording
    {592, "升级"}, // our wording
    {593, "文件“%s”无法完整读取。它原有的内容已另存为“%s”，程序继续使用能读取的部分。"}, // our wording
    {594, "无法保存文件“%s”：%s。程序会在每次修改后和退出时再次保存；请检查磁盘空间以及该文件夹是否可写。"}, // our wording
    {599, "CDMA_1X \n速度: 230.4 Kbps  \n状态: 已连接上"},
    {600, "CDMA_1X \nSpeed: 230.4 Kbps \nStatus: Connected"},
    {601, "CDMA_1X 现在已连接"},
    {602, "CDMA_1X Connected"},
    {603, "速度: 230.4 Kbps"},
    {604, "Speed: 230.4 Kbps"},
    {605, "模式"},
    {606, "仅1X模式"},
    {607, "仅HSD模式"},
    {608, "混合模式"},
    {609, "Dialer Upgrade"},
    {610, "HSD \n速度: 3.1 Mbps  \n状态: 已连接上"},
    {611, "HSD \nSpeed: 3.1 Mbps \nStatus: Connected"},
    {612, "HSD 现在已连接"},
    {613, "HSD Connected"},
    {614, "速度: 3.1 Mbps Kbps"},
    {615, "Speed: 3.1 Mbps Kbps"},
    {616, "You can not make phone calls under \"HSD\" work mode."},
    {617, "CHAP"},
    {618, "PAP"},
};
// clang-format on

} // namespace

const TBuiltInText *BuiltInTextTable(size_t &count)
{
    count = std::size(kBuiltInTexts);
    return kBuiltInTexts;
}

std::string BuiltInText(int number)
{
    auto it = std::lower_bound(std::begin(kBuiltInTexts), std::end(kBuiltInTexts), number,
                               [](const TBuiltInText &entry, int n) { return entry.number < n; });
    if (it == std::end(kBuiltInTexts) || it->number != number) return std::string();
    return platform::WideToAnsi(platform::Utf8ToUtf16(it->text));
}

} // namespace carddash
