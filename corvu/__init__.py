"""corvu: poker hand evaluation, ranges, equity and suit canonicalization.

The engine is the compiled module ``_corvu``; this package holds the command
line (``python -m corvu``) and the compiled helpers ``corvu._native``.
"""

import pkgutil

# The compiled helpers are installed into the package; run from a source
# checkout, the package finds them in its installed copy.
__path__ = pkgutil.extend_path(__path__, __name__)

__version__ = "0.1.0"
