#include "base/hygiene.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace orvex {
namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

/// A made-up key body of letters and digits.
std::string body(std::size_t size) {
  constexpr std::string_view chars = "Ab3xQ9mZ7kP2";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += chars[i % chars.size()];
  return text;
}

TEST(Hygiene, SanitisingRemovesOnlyWhatDisturbsATerminal) {
  const Cases cases = {
      {"a\tb\r\n\x7f", "ab"},
      {"\x1b[31mred", "[31mred"},
      {"a\u009bb\u0085\u200e\u200f\u202a\u202e\u202c\u2066\u2069c", "abc"},
      {"\u200b\u061c 🙂 é\u200c\u2060\ufeff\u00ad",
       "\u200b\u061c 🙂 é\u200c\u2060\ufeff\u00ad"},
      {"cut \xe4\xb8 raw \x9b", "cut � raw �"},
      {"\xc0\x9b\xed\xa0\x80", "�����"},
  };
  for (const auto& [text, safe] : cases) EXPECT_EQ(sanitize_display_text(text), safe);
}

TEST(Hygiene, EveryKindOfCredentialIsRedactedUpToWhiteSpace) {
  const std::vector<std::pair<std::string, std::size_t>> keys = {
      {"sk-ant-api03-", 93},
      {"sk-proj-", 120},
      {"sk-svcacct-", 120},
      {"sk-admin-", 120},
      {"sk-or-v1-", 64},
      {"sk-None-", 48},
      {"sk-", 48},
      {"AIza", 35},
      {"gsk_", 52},
      {"xai-", 80},
      {"pplx-", 48},
      {"r8_", 37},
      {"hf_", 34},
      {"sk_live_", 24},
      {"sk_test_", 99},
      {"rk_live_", 24},
      {"rk_test_", 24},
      {"whsec_", 32},
      {"sq0atp-", 22},
      {"sq0csp-", 43},
      {"EAAA", 64},
      {"ghp_", 36},
      {"gho_", 36},
      {"ghu_", 36},
      {"ghs_", 36},
      {"ghr_", 36},
      {"github_pat_", 82},
      {"glpat-", 20},
      {"gloas-", 64},
      {"gldt-", 20},
      {"glrt-", 20},
      {"glcbt-", 20},
      {"glptt-", 40},
      {"glft-", 20},
      {"glimt-", 25},
      {"glagent-", 50},
      {"glsoat-", 20},
      {"glffct-", 20},
      {"GR1348941", 20},
      {"ATBB", 32},
      {"npm_", 36},
      {"pypi-AgEIcHlwaS5vcmc", 60},
      {"dckr_pat_", 27},
      {"xoxb-1234-", 24},
      {"xoxp-", 40},
      {"xoxa-2-", 40},
      {"xoxr-", 40},
      {"xoxs-", 40},
      {"xoxe-1-", 40},
      {"xoxe.xoxp-1-", 40},
      {"xapp-1-", 40},
      {"ya29.", 60},
      {"GOCSPX-", 28},
      {"dop_v1_", 64},
      {"doo_v1_", 64},
      {"dor_v1_", 64},
      {"hooks.slack.com/services/T0/B0/", 24},
      {"discord.com/api/webhooks/1234/", 60},
  };
  for (const auto& [prefix, size] : keys) {
    const std::string key = prefix + body(size);
    EXPECT_EQ(clean_text("KEY=" + key + "\",\n next " + key), "KEY=[REDACTED] next [REDACTED]")
        << key;
  }
  // AWS key ids are 16 capitals and digits.
  EXPECT_EQ(clean_text("AKIAIOSFODNN7EXAMPLE ASIA0123456789ABCDEFxyz"), "[REDACTED] [REDACTED]");
}

TEST(Hygiene, AKeyIsFoundWhateverBlanksOrControlsSurroundIt) {
  const std::string token = body(40);
  const Cases cases = {
      {"Authorization: Bearer " + token + " next", "Authorization: [REDACTED] next"},
      {"-H 'Authorization: Bearer\t" + token + "'", "-H 'Authorization: [REDACTED]"},
      {"bearer   " + token, "[REDACTED]"},
      {"BEARER \t" + token + ".eyJ-_~+/==\u3000kept", "[REDACTED]\u3000kept"},
      {"Bearer\x01 " + token, "[REDACTED]"},
      {"hidden sk-\x01proj-" + token, "hidden [REDACTED]"},
      {"ghp_" + token + "\tkept", "[REDACTED]kept"},
      {"\x1b[32mghp_" + token + "\x1b[0m", "[32m[REDACTED]"},
      {"a -----BEGIN RSA PRIVATE KEY-----\nMIIE" + token + "\n-----END RSA PRIVATE KEY----- b",
       "a [REDACTED] b"},
      {"cat id -----BEGIN OPENSSH PRIVATE KEY----- b3Blbn " + token, "cat id [REDACTED]"},
      {"a ---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----\nComment: \"k\"\nP2/5" + token +
           "\n---- END SSH2 ENCRYPTED PRIVATE KEY ---- b",
       "a [REDACTED] b"},
      {"cut ---- BEGIN SSH2 ENCRYPTED PRIVATE KEY ----\nP2/5 " + token, "cut [REDACTED]"},
      {"-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQdG\n-----END PGP PRIVATE KEY BLOCK-----",
       "[REDACTED]"},
  };
  for (const auto& [text, redacted] : cases) EXPECT_EQ(clean_text(text), redacted) << text;
}

TEST(Hygiene, ATokenIsFoundAfterAnyBlankThatAScreenShowsAsOne) {
  const std::string token = body(40);
  for (const std::string gap : {"\u00a0", "\u2003", "\u3000", "\v", "\f", "\r", "\x1b", "\u0085",
                                "\u202e", " \u200b", "\u00a0\t "}) {
    EXPECT_EQ(clean_text("H: Bearer" + gap + token + " next"), "H: [REDACTED] next") << gap;
  }
  const Cases tokens = {
      {"Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl", "[REDACTED]"},
      {"Bearer 0123456789abcdef0123456789abcdef01234567", "[REDACTED]"},
      {"Bearer " + token + "/~+=.x", "[REDACTED]"},
  };
  for (const auto& [text, redacted] : tokens) EXPECT_EQ(clean_text(text), redacted) << text;
}

TEST(Hygiene, AnInvisibleCharacterInsideAKeyNeitherEndsNorShortensIt) {
  for (const std::string mark : {"\u200b", "\u200c", "\u2060", "\ufeff", "\u00ad"}) {
    EXPECT_EQ(clean_text("ghp_" + body(10) + mark + body(26) + " kept"), "[REDACTED] kept") << mark;
    EXPECT_EQ(clean_text("AKIAIOSF" + mark + "ODNN7EXAMPLE"), "[REDACTED]") << mark;
  }
}

TEST(Hygiene, WhatAReplacedCredentialEndsIsNoKeyLeftBehind) {
  // Before the token went, the capitals ran on into "Bearer" and were too many for a key id.
  EXPECT_EQ(clean_text("AKIAIOSFODNN7EXAMPLEBearer " + body(40) + " kept"),
            "[REDACTED][REDACTED] kept");
  // Keys written together.
  EXPECT_EQ(clean_text("AKIAIOSFODNN7EXAMPLEAKIAIOSFODNN7EXAMPL2AKIAIOSFODNN7EXAMPL3"
                       "AKIAIOSFODNN7EXAMPL4AKIAIOSFODNN7EXAMPL5ghp_" +
                       body(36) + " kept"),
            "[REDACTED][REDACTED][REDACTED][REDACTED][REDACTED] kept");
  EXPECT_EQ(clean_text("ASIANORTHEAST1PRIMARY"), "ASIANORTHEAST1PRIMARY");
}

TEST(Hygiene, APasswordOrASettingNamedLikeOneKeepsItsNameAndLosesItsValue) {
  const Cases cases = {
      // Addresses: the password alone, up to the last '@' before the path.
      {"psql postgres://admin:PassWord42x@db:5432/x", "psql postgres://admin:[REDACTED]@db:5432/x"},
      {"http://u:p1@h https://u:p2@h/?q redis://:p3@h:6379 mongodb+srv://u:p4@c/d amqp://g:g@l",
       "http://u:[REDACTED]@h https://u:[REDACTED]@h/?q redis://:[REDACTED]@h:6379 "
       "mongodb+srv://u:[REDACTED]@c/d amqp://g:[REDACTED]@l"},
      {"mysql://root:p@ss:w@db/x", "mysql://root:[REDACTED]@db/x"},
      {"postgres://u:p#a?ss@h/x?q=1#top", "postgres://u:[REDACTED]@h/x?q=1#top"},
      {"git clone https://ghp_" + body(36) + ":x-oauth-basic@github.com/o/r",
       "git clone https://[REDACTED][REDACTED]@github.com/o/r"},
      // Flags, with '=' or a blank, whatever comes before the word.
      {"run --password=hunter2hunter2 --passwd=a --token=b --secret=c --api-key=d",
       "run --password=[REDACTED] --passwd=[REDACTED] --token=[REDACTED] --secret=[REDACTED] "
       "--api-key=[REDACTED]"},
      {"login --password hunter2 -v --db-password hunter3",
       "login --password [REDACTED] -v "
       "--db-password [REDACTED]"},
      // Assignments in any letter case, quoted or not; a quote may hold blanks and escaped quotes.
      {"API_KEY=plainSecretValue42 DB_PASSWORD='s3cr3t-Val' ok",
       "API_KEY=[REDACTED] DB_PASSWORD=[REDACTED] ok"},
      {"export GITHUB_TOKEN=\"two words\" Client_Secret=\"a\\\"b c\" apiKey=x sort_key=name",
       "export GITHUB_TOKEN=[REDACTED] Client_Secret=[REDACTED] apiKey=[REDACTED] "
       "sort_key=[REDACTED]"},
      {"TOKEN=abc=def== MONKEY=1 x", "TOKEN=[REDACTED] MONKEY=[REDACTED] x"},
      {"API_KEY=$(pass show api key) make", "API_KEY=[REDACTED] make"},
      {"password = 'hunter2' and token := \"t\"", "password = [REDACTED] and token := [REDACTED]"},
      {"'password' => 'hunter2', :api_key=>x", "'password' => [REDACTED], :api_key=>[REDACTED]"},
      {"cut PASSWORD=\"abc def", "cut PASSWORD=[REDACTED]"},
      {"?api_key=AbC&format=json", "?api_key=[REDACTED]"},
      // YAML, JSON, headers, and JSON inside a string.
      {"password: hunter2\n  user: bob", "password: [REDACTED]  user: bob"},
      {R"({"password": "x y", "user": "bob"})", R"({"password": [REDACTED], "user": "bob"})"},
      {R"({\"secret\":\"x\"} kept {\"password\": \"two words\", \"user\": 1})",
       R"({\"secret\":[REDACTED]} kept {\"password\": [REDACTED], \"user\": 1})"},
      {"curl -H 'x-api-key: abc123' url", "curl -H 'x-api-key: [REDACTED] url"},
      {"Password:\u00a0hunter2", "Password:\u00a0[REDACTED]"},
      // A control inside the name is gone once sanitised, and no longer hides the value.
      {"PASS\x01WORD=hunter2", "PASSWORD=[REDACTED]"},
      {"API_KEY=sk-proj-" + body(60), "API_KEY=[REDACTED]"},
      // A value that starts a longer credential goes whole, as it did without the name.
      {"token: Bearer " + body(40) + " X-Auth-Token: Bearer\t" + body(40) + " kept",
       "token: [REDACTED] X-Auth-Token: [REDACTED] kept"},
      {"private_key: -----BEGIN PRIVATE KEY-----\nMIIE" + body(40) +
           "\n-----END PRIVATE KEY----- kept",
       "private_key: [REDACTED] kept"},
  };
  for (const auto& [text, redacted] : cases) EXPECT_EQ(clean_text(text), redacted) << text;
}

TEST(Hygiene, WordsAndPathsThatStartLikeAKeyStay) {
  const std::vector<std::string> texts = {
      "pip install sk-learn scikit-learn",
      "/opt/sk-tools/bin/run",
      "sk-ant-123 sk-proj-x",
      "from huggingface_hub import hf_hub_download",
      "npm_config_cache=/tmp/npm_cache",
      "ghp_ alone, ghp_short",
      "AKIA and AKIA1234",
      "AIzaShortKey",
      "xoxb- xapp-1",
      "the bearer of the bearer token",
      "Bearer $TOKEN",
      "Bearer",
      "whsec_ of webhooks",
      "SK-ANT-API03-" + body(93),
      "-----BEGIN PUBLIC KEY----- MIIB -----END PUBLIC KEY-----",
      "-----BEGIN CERTIFICATE-----",
      "pk_live_" + body(24),
      "glpat-short",
      // A token starts with a letter or a digit and holds a digit.
      "bearer /usr/local/lib/python3/site-packages",
      "the bearer authentication scheme",
      "Bearer of bad news",
      "bearer-token-authentication-middleware",
      "Bearer abcdefghijklmnopqrstuvwxyz",
      // A bare sk- key has 48 characters, EAAA starts a word, AWS key ids have 16 after AKIA.
      "task-0123456789abcdef0123456789abcdef done",
      "/dev/disk-0123456789abcdef0123456789abcdef0123",
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAC"
      "hwGA60e6kgAAAABJRU5ErkJggg==",
      "region ASIANORTHEAST1PRIMARY zone",
      "AKIAIOSFODNN7EXAMPLE0",
      "---- BEGIN SSH2 PUBLIC KEY ---- AAAAB3NzaC1yc2E ---- END SSH2 PUBLIC KEY ----",
      // Only a name that ends in one of the words has a value to hide, and only after '=', ':'
      // or, for a flag, a blank; a comparison or a scope is no assignment.
      "KEYBOARD=us NO_PROXY=localhost PASSWORDS=3 TOKENIZER=bpe max_tokens=10 keys: 4",
      "if token == None or key != x: Token::Kind, keyword: x",
      "reset your password now, the key is here; --password-file /x --token --verbose",
      "run --password= --verbose --token= -v",
      "TOKEN=\"\" or PASSWORD=",
      // An address without a password, or a colon without an address.
      "postgres://admin:@db ssh://git@github.com:22/x user@host https://[::1]:80/@u:v",
      "C:\\x and a:b@c.d or bob@example.com, git@github.com:org/repo.git, user:pass@host",
      "mysql -u root -phunter2 -p 2222",
  };
  for (const std::string& text : texts) EXPECT_EQ(clean_text(text), text);
}

}  // namespace
}  // namespace orvex
