"""corvu: poker hand evaluation, ranges, equity and suit canonicalization.

The engine is the compiled module ``_corvu``; this package holds the command
line (``python -m corvu``).
"""

from importlib.metadata import version as _version

# Written once, in project(VERSION) of CMakeLists.txt, and read from there into
# the package metadata.
__version__ = _version("corvu")
