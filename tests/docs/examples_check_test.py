#!/usr/bin/env python3
"""tests/docs/examples_check.py on hand-made pages: what an output line must
keep, what it may change, and how a page's comments change a run."""

from __future__ import annotations

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import examples_check  # noqa: E402


class ShapeTest(unittest.TestCase):
    def test_lines_match_in_shape(self):
        cases = [
            # shown, printed, match
            ("Bytes/Cycle: 78.019 Min 63.751 Mean", "Bytes/Cycle: 81.2 Min nan Mean", True),
            ("ByteCount: 16384, Offset=0, Runs=122070", "ByteCount: 16384, Offset=0, Runs=5", True),
            ("Bytes/Cycle: 78.019 Min 63.751 Mean", "Bytes/Cycle: 78.019 Max 63.751 Mean", False),
            ("| size | fast | memcpy |", "| size  |  fast |   memcpy |", True),          # space is space
            ("| size | fast | memcpy |", "| size | memcpy | fast |", False),            # column order
            ("| 4 KiB | 1.52 | -0.4 |", "| 4 KiB | 0.7 | 12 |", True),
            ("| 4 KiB | 1.52 |", "| 8 KiB | 1.52 |", True),                            # a number is a number
            ("| 4 KiB | 1.52 |", "| 4 MiB | 1.52 |", False),                           # units are words
            ("family: 0x1a", "family: 0x6", True),
            ("variant: copy_avx512bw", "variant: copy_avx", True),                     # one word: the key holds
            ("variant: copy_avx512bw", "variants: copy_avx512bw", False),
            ("plan_binding: copy_tuned over copy_avx512bw", "plan_binding: copy_avx512bw", False),
            ("plan_routes: 129-2K copy_medium_avx512, other copy_avx512bw",
             "plan_routes: 129-2K copy_medium_avx512, other copy_avx512bw", True),
            ("copy_avx512bw", "copy_avx2bw", False),                                   # digits in a name are the name
            ("took 92 s in all", "took 1.5 ms in all", True),                          # a time is a time
            ("wine: created '…/build-windows/wine'", "wine: created '/home/x/build-windows/wine'", True),
            ("entry 17 is not a number: '0.01x'", "entry 17 cannot be opened", False),
        ]
        for shown, printed, expected in cases:
            with self.subTest(shown=shown, printed=printed):
                self.assertEqual(examples_check.matches([shown], [printed]), expected)

    def test_an_elided_line_stands_for_any_lines_and_only_where_marked(self):
        shown = ["first", "…", "last"]
        self.assertTrue(examples_check.matches(shown, ["first", "last"]))
        self.assertTrue(examples_check.matches(shown, ["first", "a", "b", "last"]))
        self.assertFalse(examples_check.matches(shown, ["first", "a", "lost"]))
        self.assertFalse(examples_check.matches(["first", "last"], ["first", "a", "last"]))
        self.assertFalse(examples_check.matches(["first"], ["first", "more"]))

    def test_alike_words_stand_for_one_another(self):
        alike = ("ok", "MISS: < 2")
        self.assertTrue(examples_check.matches(["| logging | 3.1 | ok |"], ["| logging | 1.0 | MISS: < 2 |"], alike))
        self.assertFalse(examples_check.matches(["| logging | 3.1 | ok |"], ["| logging | 1.0 | MISS: < 2 |"]))
        self.assertFalse(examples_check.matches(["| logging | 3.1 | ok |"], ["| loging | 1.0 | ok |"], alike))

    def test_the_first_difference_names_both_lines(self):
        text = examples_check.first_difference(["a: 1", "b c", "d"], ["a: 2", "b x", "d"])
        self.assertIn("b c", text)
        self.assertIn("b x", text)


class PageTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = Path(self.folder.name)
        (self.root / "docs").mkdir()
        (self.root / "tools").mkdir()
        (self.root / "tools" / "hello.sh").write_text("echo hello $1\n")
        self.build = self.root / "the-build"
        self.build.mkdir()
        (self.build / "answer.sh").write_text("echo 'answer: 42'\n")

    def tearDown(self):
        self.folder.cleanup()

    def run_page(self, text: str) -> list[tuple[str, str]]:
        page = self.root / "docs" / "page.md"
        page.write_text(text)
        work = self.root / "work"
        if work.exists():
            for entry in work.iterdir():
                entry.unlink() if entry.is_symlink() or entry.is_file() else None
        else:
            work.mkdir()
        examples_check.make_workspace(self.root, self.build, work)
        return [examples_check.check_example(example, work, {"avx2"}, 30)
                for example in examples_check.read_examples(page)]

    def test_commands_run_from_the_project_with_build_standing_for_the_build_folder(self):
        verdicts = self.run_page("```\n$ sh tools/hello.sh page\nhello page\n$ sh build/answer.sh\nanswer: 7\n```\n")
        self.assertEqual(verdicts, [("ok", "")])

    def test_a_changed_output_fails_and_says_where(self):
        verdict, detail = self.run_page("text\n\n```\n$ sh tools/hello.sh page\nhallo page\n```\n")[0]
        self.assertEqual(verdict, "FAILED")
        self.assertIn("line 4", detail)
        self.assertIn("hallo page", detail)
        self.assertIn("hello page", detail)

    def test_commands_of_a_block_share_a_shell_and_blocks_of_a_page_a_folder(self):
        verdicts = self.run_page("```\n$ export WORD=there && mkdir -p out && echo kept > out/f\n$ echo $WORD\nthere\n```\n"
                                 "\n```\n$ cat out/f\nkept\n```\n")
        self.assertEqual(verdicts, [("ok", ""), ("ok", "")])

    def test_a_command_goes_on_after_a_backslash(self):
        verdicts = self.run_page("```\n$ sh tools/hello.sh \\\n  two\nhello two\n```\n")
        self.assertEqual(verdicts, [("ok", "")])

    def test_a_command_that_overruns_fails_and_is_stopped(self):
        page = self.root / "docs" / "slow.md"
        page.write_text("```\n$ sleep 30\n```\n")
        work = self.root / "slow-work"
        work.mkdir()
        examples_check.make_workspace(self.root, self.build, work)
        verdict, detail = examples_check.check_example(examples_check.read_examples(page)[0], work, set(), 1)
        self.assertEqual(verdict, "FAILED")
        self.assertIn("did not finish in 1 s", detail)

    def test_standard_error_is_read_with_standard_output(self):
        self.assertEqual(self.run_page("```\n$ echo refused >&2; exit 1\nrefused\n```\n"), [("ok", "")])

    def test_directives(self):
        cases = [
            ("<!-- example: not tested: takes an hour -->\n```\n$ false\nnever\n```\n", ("not tested", "takes an hour")),
            ("<!-- example: test with: page => small -->\n```\n$ sh tools/hello.sh page\nhello small\n```\n", ("ok", "")),
            ("<!-- example: needs: avx512bw -->\n```\n$ false\nnever\n```\n", ("skipped", "needs avx512bw")),
            ("<!-- example: needs: avx2 tools/hello.sh -->\n```\n$ sh tools/hello.sh x\nhello x\n```\n", ("ok", "")),
            ("<!-- example: needs: tools/none.sh -->\n```\n$ false\n```\n", ("skipped", "needs tools/none.sh")),
        ]
        for text, expected in cases:
            with self.subTest(text):
                self.assertEqual(self.run_page(text), [expected])
        for text in ("<!-- example: not tested: -->\n```\n$ true\n```\n",
                     "<!-- example: test with: nothing => x -->\n```\n$ true\n```\n",
                     "<!-- example: test with: no arrow -->\n```\n$ true\n```\n",
                     "<!-- example: maybe: -->\n```\n$ true\n```\n"):
            with self.subTest(text):
                self.assertEqual(self.run_page(text)[0][0], "FAILED")

    def test_blocks_without_a_prompt_are_not_examples(self):
        self.assertEqual(self.run_page("```sh\ntools/hello.sh\n```\n\n```\nanswer: 1\n```\n"), [])


if __name__ == "__main__":
    unittest.main()
