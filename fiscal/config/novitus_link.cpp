// The check of a Novitus register's link settings for the resident link program: the settings
// its communication method uses (serial port and speed, multiplexer, modem telephone number,
// virtual multiplexer, LAN address and port), each checked in turn until the first wrong one.
#include <string>
#include <vector>

#include "fiscal/devices.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {

// The method number picks one row of kMethods, and that row alone decides which arguments are
// looked at. A caller may pass anything for the settings its method does not use. The first
// failing check shows its message and ends the call with false; a true result shows nothing.
bool ok_par_nvs(double komunik, double port, double szybkosc, double plexer, double kanal,
                const std::string& tel, double plexer_vir, double kanal_vir,
                const std::string& adres_ip, double port_lan) {
    enum Check { kPort, kSpeed, kPlexer, kKanal, kTel, kPlexerVir, kKanalVir, kIp, kPortLan };
    // Row komunik - 1 belongs to the method, and the order within a row is the order of the
    // checks. Method 5 takes row 4: port, speed, telephone. The number of rows must stay equal to
    // the upper bound 7 tested below.
    static const std::vector<Check> kMethods[] = {
        {kPort, kSpeed},
        {kPort, kSpeed, kPlexer, kKanal},
        {kPort, kSpeed, kPlexer, kKanal, kTel},
        {kPort, kSpeed, kPlexer, kKanal, kTel, kPlexerVir, kKanalVir},
        {kPort, kSpeed, kTel},
        {kPort, kSpeed, kTel, kPlexerVir, kKanalVir},
        {kIp, kPortLan}};
    const auto refuse = [](const char* text) {
        tk::kom3(Value(text), 0, 0, 3);
        return false;
    };
    // The range is tested before the cast, and the last comparison refuses fractions: 2.5 becomes
    // 2 and differs. What passes gives a row index from 0 to 6.
    if (komunik < 1 || komunik > 7 || komunik != static_cast<int>(komunik))
        return refuse("Bl`e`dnie okres`lony sposo`b komunikacji z kasa` !");
    // The bars on both sides of each speed make the search match whole entries only, so 960 is not
    // found inside 9600.
    const std::string speeds = "|115200|57600|38400|19200|9600|4800|2400|1200|600|";
    for (Check c : kMethods[static_cast<int>(komunik) - 1]) {
        switch (c) {
            case kPort:
                if (port < 1 || port > 9) return refuse("Bl`e`dnie okres`lony numer portu !");
                break;
            case kSpeed:
                // 9600 becomes "|9600|" and is found. The second test refuses a speed with a
                // fraction, whatever its text looks like.
                if (speeds.find("|" + alltrim(str(szybkosc, 10)) + "|") == std::string::npos ||
                    szybkosc != static_cast<long long>(szybkosc))
                    return refuse("Bl`e`dnie okres`lona pre`dkos`c` transmisji !");
                break;
            case kPlexer:
                if (plexer < 1 || plexer > 3)
                    return refuse("Bl`e`dnie okres`lony typ multipleksera !");
                break;
            case kKanal:
                if (kanal < 1) return refuse("Bl`e`dnie okres`lony kanal` multipleksera !");
                break;
            case kTel:
                // A number made only of spaces counts as not filled in.
                if (alltrim(tel).empty()) return refuse("Niewypel`niony numer telefonu !");
                break;
            case kPlexerVir:
                if (plexer_vir < 1 || plexer_vir > 3)
                    return refuse("Bl`e`dnie okres`lony typ multipleksera wirtualnego !");
                break;
            case kKanalVir:
                if (kanal_vir < 1)
                    return refuse("Bl`e`dnie okres`lony kanal` multipleksera wirtualnego !");
                break;
            case kIp:
                if (alltrim(adres_ip).empty()) return refuse("Niewypel`niony adres IP !");
                break;
            case kPortLan:
                // Both ends are allowed, so port 0 passes.
                if (port_lan < 0 || port_lan > 65535)
                    return refuse("Bl`e`dnie okres`lony port LAN !");
                break;
        }
    }
    return true;
}

namespace {
// The ten arguments come in the order of the method's parameters.
const expr::Registrar reg_ok_par_nvs("OK_PAR_NVS", [](expr::Args& a) {
    return Value(ok_par_nvs(a[0].as_num(), a[1].as_num(), a[2].as_num(), a[3].as_num(),
                            a[4].as_num(), a[5].as_str(), a[6].as_num(), a[7].as_num(),
                            a[8].as_str(), a[9].as_num()));
});
}  // namespace

}  // namespace fiscal
