"""The corvu command line: ``corvu COMMAND ...`` or ``python -m corvu COMMAND ...``.

One module per command (``deal``, ``evaluate``, ``ranges``, ``equity``,
``range_equity``, ``canon``; ``table`` lives in corvu.tables.cli), each adding
its parser and running it by calling the corvu package: the command line only
reads arguments and prints answers. ``arguments`` holds what they share.
"""

from corvu.cli.arguments import UsageError
from corvu.cli.program import build_parser, main

__all__ = ["UsageError", "build_parser", "main"]
