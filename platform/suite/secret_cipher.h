// The stored form of a password the program must give back later (a certificate's password):
// ZASZYFRB64 enciphers it, B64SZYFR deciphers it.
//
// A password is never written in the clear: the stored text is "Z1" followed by the Base64 of
// a random 12-byte nonce, the AES-256-GCM cipher text and its 16-byte tag. The key is 32 random
// bytes kept in the file ZELKLUCZ.KEY of the configuration folder, made on first use readable
// by its owner only; a stored text whose tag does not match (changed, or made under another
// key) gives nothing back.
#pragma once

#include <string>
#include <string_view>

namespace platform::suite {

// ZASZYFRB64(cPwd): the stored text of the password (82 characters for 30).
std::string zaszyfrb64(std::string_view password);
// B64SZYFR(cStored): the password back; "" for a text that is not one of ours.
std::string b64szyfr(std::string_view stored);

}  // namespace platform::suite
